/*
 * Provides the UTF-8 text operations the programs share: decoding and encoding code points,
 * repairing ill-formed bytes, counting and cutting user-perceived characters, case mapping,
 * trimming, splitting, character classes and NFC comparison. Most functions take a fast path over
 * plain ASCII, or over code points that never join their neighbours, and fall back to ICU only
 * when needed. Characters are counted and cut through one grapheme break iterator per thread, run
 * over a UText from Utf8Text, and the boundaries it reports are used as byte offsets into the same
 * string_view. Ill-formed bytes are read as U+FFFD throughout.
 */
#include "cuvo/platform/Text.h"

#include "Utf8Text.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace cuvo::platform {

namespace Text {
namespace {

// Lets lowercased, canonicallyEqual and canonicalForm skip ICU when every byte is below 0x80.
bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// One character break iterator per thread: making one costs far more than reusing it.
icu::BreakIterator* characterBreaks() {
    // Built once per thread. If ICU fails, the pointer stays null for the rest of that thread, and
    // character counting and cutting then find no boundaries.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return iterator.get();
}

// Calls `boundary(offset)` for each grapheme boundary after the start until it returns false.
template <typename Boundary> bool forEachCharacterEnd(std::string_view text, Boundary&& boundary) {
    icu::BreakIterator* breaks = characterBreaks();
    Utf8Text ut(text);
    if (!breaks || !ut.ok)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    breaks->setText(&ut.ut, status);
    if (U_FAILURE(status))
        return false;
    // The first next() already moves past offset 0, so each reported offset is the end of one
    // character, and the last one is the text's length.
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next())
        if (!boundary(static_cast<std::size_t>(end)))
            break;
    // Do not leave the iterator pointing at a UText that is about to go away.
    breaks->setText(icu::UnicodeString());
    return true;
}

// Whether a code point always forms a grapheme cluster of its own: the break classes Other and
// Control (and CR and LF, which only join each other). Between two such code points there is
// always a boundary, except inside CR LF, so text made only of them needs no break iterator.
bool standsAlone(char32_t c) {
    if (c < 0x80)
        return true;
    const int32_t kind =
        u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind == U_GCB_OTHER || kind == U_GCB_CONTROL;
}

// The number of characters when every code point stands alone; nothing otherwise.
std::optional<std::size_t> countStandingAlone(std::string_view text) {
    // Counts code points, except an LF right after a CR. For example, "a\r\nb" counts a, CR and b,
    // which gives 3.
    std::size_t count = 0;
    bool afterCR = false;
    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t c = nextCodePoint(text, position);
        if (!standsAlone(c))
            return std::nullopt;
        if (!(afterCR && c == '\n'))
            ++count;
        afterCR = c == '\r';
    }
    return count;
}

// The byte length of the first `count` characters when every code point up to the end of the
// prefix (and the one after it) stands alone; nothing otherwise.
std::optional<std::size_t> prefixStandingAlone(std::string_view text, std::size_t count) {
    std::size_t taken = 0;
    bool afterCR = false;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        const char32_t c = nextCodePoint(text, position);
        if (!standsAlone(c))
            return std::nullopt;
        // Returns the start of character number count + 1, so a CR LF that straddles the cut stays
        // whole. For "ab\r\nc": count 2 returns 2, and count 3 returns 4, past the LF. A shorter
        // text yields its whole length.
        if (!(afterCR && c == '\n') && taken++ == count)
            return start;
        afterCR = c == '\r';
    }
    return text.size();
}

template <typename Predicate>
std::string trimmedWhere(std::string_view text, Predicate&& isTrimmed) {
    // begin ends up at the start of the first kept code point and end at the end of the last one.
    // Empty or all-trimmed text leaves begin >= end, which gives "".
    std::size_t begin = text.size();
    std::size_t end = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t start = position;
        if (!isTrimmed(nextCodePoint(text, position))) {
            begin = std::min(begin, start);
            end = position;
        }
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

} // namespace

// Precondition: position < text.size(). Advances position past one code point, or past one maximal
// ill-formed subpart that is read as U+FFFD.
char32_t nextCodePoint(std::string_view text, std::size_t& position) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, position, text.size(), c);
    return static_cast<char32_t>(c);
}

std::string fromCodePoint(char32_t codePoint) {
    // Surrogates and values above U+10FFFF have no UTF-8 form. For example, U+00E9 takes the
    // two-byte branch: 0xC0|(0xE9>>6) = C3 and 0x80|(0xE9&0x3F) = A9.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
    std::string out;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

namespace {

// The index of the first ill-formed sequence in the bytes; their size when there is none.
std::size_t wellFormedPrefix(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t length = bytes.size();
    std::size_t i = 0;
    while (i < length) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t start = i;
        UChar32 c;
        // U8_NEXT sets c negative on an ill-formed sequence, unlike the _OR_FFFD form, so a
        // literal U+FFFD in the input still counts as well formed.
        U8_NEXT(data, i, length, c);
        if (c < 0)
            return start;
    }
    return length;
}

} // namespace

bool isWellFormed(std::string_view bytes) {
    return wellFormedPrefix(bytes) == bytes.size();
}

std::string fromBytes(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::size_t length = bytes.size();
    // Well-formed text is returned as it is.
    std::size_t i = wellFormedPrefix(bytes);
    if (i >= length)
        return std::string(bytes);
    std::string out(bytes.substr(0, i));
    out.reserve(length + 16);
    while (i < length) {
        std::size_t start = i;
        UChar32 c;
        // Each ill-formed subpart becomes one three-byte U+FFFD, and well-formed sequences are
        // copied byte for byte.
        U8_NEXT(data, i, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(start, i - start));
    }
    return out;
}

std::size_t characterCount(std::string_view text) {
    if (auto count = countStandingAlone(text))
        return *count;
    std::size_t count = 0;
    // Reached only when some code point can join a neighbour. If the break iterator is
    // unavailable, nothing is counted and the result is 0.
    forEachCharacterEnd(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string characterPrefix(std::string_view text, std::size_t count) {
    if (count == 0)
        return {};
    if (auto end = prefixStandingAlone(text, count))
        return std::string(text.substr(0, *end));
    std::size_t end = 0;
    std::size_t taken = 0;
    // Returning false once taken reaches count stops at the end of the count-th character. A text
    // with fewer characters ends at its last boundary, which is the whole text.
    forEachCharacterEnd(text, [&](std::size_t boundary) {
        end = boundary;
        return ++taken < count;
    });
    return std::string(text.substr(0, end));
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLowercased(c);
    return out;
}

// Only text is lowered, so an upper-case letter in lowercasePrefix never matches.
bool startsWithIgnoringASCIICase(std::string_view text, std::string_view lowercasePrefix) {
    if (text.size() < lowercasePrefix.size())
        return false;
    for (std::size_t i = 0; i < lowercasePrefix.size(); ++i)
        if (asciiLowercased(text[i]) != lowercasePrefix[i])
            return false;
    return true;
}

// Adjacent, leading or trailing separators produce empty parts. For example, "a,,b" gives "a", ""
// and "b", and "" gives one empty part.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    if (separator.empty())
        return {std::string(text)};
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto found = text.find(separator, start);
        if (found == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

std::string lowercased(std::string_view text) {
    if (isAscii(text))
        return asciiLowercased(text);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale applies no language-specific case rules.
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

bool isWhitespace(char32_t c) {
    // Newlines are excluded here, and isNewline covers them.
    if (c < 0x80)
        return c == ' ' || c == '\t';
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// Returns true for LF, VT, FF, CR, NEL and the Unicode line and paragraph separators.
bool isNewline(char32_t c) {
    switch (c) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isFormatCharacter(char32_t c) {
    // No ASCII code point is in category Cf, so those skip the lookup.
    return c >= 0x80 && u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
}

bool isControlCharacter(char32_t c) {
    // Covers C0, DEL and C1.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string withoutControlCharacters(std::string_view text, LineBreaks lineBreaks) {
    const bool clean = std::ranges::none_of(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // C2 also leads U+00A0 to U+00BF, which just sends such text down the slow path, where
        // those characters are kept.
        return byte < 0x20 || byte == 0x7F || byte == 0xC2; // C1 characters start with C2
    });
    if (clean && isWellFormed(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        const char32_t c = nextCodePoint(text, position);
        // A U+FFFD read from ill-formed bytes is written back as a well-formed one, so the output
        // is always valid UTF-8.
        if (c == 0xFFFD) {
            out += fromCodePoint(c); // ill-formed bytes as well
        } else if (!isControlCharacter(c)) {
            out += text.substr(start, position - start);
        } else if (c == '\t') {
            out += ' ';
        } else if (c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85) {
            // CR LF counts as one line break. Controls that are not tabs or line breaks fall
            // through all branches and are dropped.
            if (c == '\r' && position < text.size() && text[position] == '\n')
                ++position;
            out += lineBreaks == LineBreaks::kept ? '\n' : ' ';
        }
    }
    return out;
}

std::string trimmed(std::string_view text) {
    return trimmedWhere(text, isWhitespace);
}

std::string trimmedIncludingNewlines(std::string_view text) {
    return trimmedWhere(text, [](char32_t c) { return isWhitespace(c) || isNewline(c); });
}

bool isLetter(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Marks (M) count as letters, so combining accents keep a word together.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool isLowercaseLetter(char32_t c) {
    if (c < 0x80)
        return c >= 'a' && c <= 'z';
    // The Unicode Lowercase property: Ll plus the other lower-case letters (ª, º, modifier
    // letters such as ʰ).
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

bool isAlphanumeric(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) !=
           0;
}

bool containsLetter(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size())
        if (isLetter(nextCodePoint(text, position)))
            return true;
    return false;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    // Text that is all ASCII is already in NFC, so two different ASCII strings cannot be
    // canonically equal.
    if (isAscii(a) && isAscii(b))
        return false;
    return canonicalForm(a) == canonicalForm(b);
}

bool canonicallyEqual(std::span<const std::string> a, std::span<const std::string> b) {
    // Lists of different lengths are unequal. Otherwise the strings are compared pairwise in
    // order.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const std::string& x, const std::string& y) { return canonicallyEqual(x, y); });
}

std::string canonicalForm(std::string_view text) {
    if (isAscii(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // On any ICU failure the input comes back unchanged rather than partly normalised.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    icu::StringByteSink<std::string> sink(&out);
    nfc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                       nullptr, status);
    return U_SUCCESS(status) ? out : std::string(text);
}

} // namespace Text

} // namespace cuvo::platform
