#pragma once

// Unicode text services over ICU. Texts are UTF-8 std::strings throughout the system; lengths and
// prefixes count user-perceived characters (extended grapheme clusters), never bytes.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::platform {

namespace Text {

// Bytes as UTF-8 text: every ill-formed sequence becomes U+FFFD. Valid input comes back unchanged.
std::string fromBytes(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 (what fromBytes gives back unchanged).
bool isWellFormed(std::string_view bytes);

// The UTF-8 encoding of one code point.
std::string fromCodePoint(char32_t codePoint);

// Number of extended grapheme clusters.
std::size_t characterCount(std::string_view text);

// The first `count` grapheme clusters (the whole text when it has fewer).
std::string characterPrefix(std::string_view text, std::size_t count);

// Full Unicode lower-case mapping, independent of locale.
std::string lowercased(std::string_view text);

// A–Z lower-cased, every other byte unchanged. For comparisons with ASCII keywords (tag names,
// type names, file extensions), where the full mapping is not wanted and a byte of a multi-byte
// character must never change.
constexpr char asciiLowercased(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string asciiLowercased(std::string_view text);
// `text` begins with `lowercasePrefix` (lower-case ASCII) once A–Z in `text` are lower-cased.
bool startsWithIgnoringASCIICase(std::string_view text, std::string_view lowercasePrefix);

// The pieces of `text` between occurrences of `separator`, empty pieces included: "a,,b" split at
// "," gives "a", "", "b", and a text without the separator comes back whole. An empty separator
// splits nothing.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// For word lists, in a static_assert beside the list: whether no entry (or the part of it that
// `word` projects) is empty. An empty word equals the key of a line without letters and is the
// prefix of every text, so it would match silently where no word was meant to.
template <typename Words, typename Projection = std::identity>
consteval bool hasNoEmptyWord(const Words& words, Projection word = {}) {
    for (const auto& entry : words)
        if (std::string_view(std::invoke(word, entry)).empty())
            return false;
    return true;
}

// Horizontal white space: Unicode space separators (Zs) and tab.
bool isWhitespace(char32_t c);
// Newline characters: LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
bool isNewline(char32_t c);
// Invisible format characters (general category Cf): direction overrides and isolates, zero-width
// spaces and joiners, the byte order mark, the soft hyphen.
bool isFormatCharacter(char32_t c);

// Control characters: C0 (U+0000–U+001F), DEL and C1 (U+0080–U+009F). A terminal reads them, and
// the sequences they start, as commands (ESC, CSI) or sounds (BEL) instead of text.
bool isControlCharacter(char32_t c);

enum class LineBreaks { kept, asSpaces };
// `text` as well-formed UTF-8 without control characters: a tab becomes a space; a line break
// (LF, CR LF, CR, VT, FF, NEL) becomes LF where `lineBreaks` keeps them, else a space; every other
// control character is removed, and ill-formed bytes become U+FFFD.
std::string withoutControlCharacters(std::string_view text, LineBreaks lineBreaks);

// Removes white space (and with `trimmingNewlines`, also newline characters) at both ends.
std::string trimmed(std::string_view text);
std::string trimmedIncludingNewlines(std::string_view text);

// Letters are the general categories L and M; alphanumerics L, M and N.
bool isLetter(char32_t c);
bool isLowercaseLetter(char32_t c);
bool isAlphanumeric(char32_t c);
bool containsLetter(std::string_view text);

// Equality under Unicode canonical equivalence (NFC of both sides compared).
bool canonicallyEqual(std::string_view a, std::string_view b);
// Two lists of texts of the same length whose texts are canonically equal pair by pair.
bool canonicallyEqual(std::span<const std::string> a, std::span<const std::string> b);
// The text in Normalization Form C: canonically equal texts have the same canonical form.
std::string canonicalForm(std::string_view text);

// Calls `visit(codePoint)` for each code point of valid UTF-8 text, in order; ill-formed bytes are
// visited as U+FFFD.
template <typename Visitor> void forEachCodePoint(std::string_view text, Visitor&& visit);

// Decodes the code point starting at `position` and advances `position` past it.
char32_t nextCodePoint(std::string_view text, std::size_t& position);

template <typename Visitor> void forEachCodePoint(std::string_view text, Visitor&& visit) {
    std::size_t position = 0;
    while (position < text.size())
        visit(nextCodePoint(text, position));
}

} // namespace Text

} // namespace cuvo::platform
