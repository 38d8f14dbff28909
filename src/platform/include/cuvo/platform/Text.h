#pragma once

// Unicode text services over ICU. Texts are UTF-8 std::strings throughout the system; lengths and
// prefixes count user-perceived characters (extended grapheme clusters), never bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace cuvo::platform {

namespace Text {

// Bytes as UTF-8 text: every ill-formed sequence becomes U+FFFD. Valid input comes back unchanged.
std::string fromBytes(std::string_view bytes);

// The UTF-8 encoding of one code point.
std::string fromCodePoint(char32_t codePoint);

// Number of extended grapheme clusters.
std::size_t characterCount(std::string_view text);

// The first `count` grapheme clusters (the whole text when it has fewer).
std::string characterPrefix(std::string_view text, std::size_t count);

// Full Unicode lower-case mapping, independent of locale.
std::string lowercased(std::string_view text);

// Horizontal white space: Unicode space separators (Zs) and tab.
bool isWhitespace(char32_t c);
// Newline characters: LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
bool isNewline(char32_t c);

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
