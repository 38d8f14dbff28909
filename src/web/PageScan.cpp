#include "PageScan.h"

#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
namespace cuvo::web {

#endif

// The three patterns, "(?i)<meta\b[^>]*>", "(?is)<title[^>]*>(.*?)<\/title>" and
// "(?is)<script[^>]*application\/ld\+json[^>]*>(.*?)<\/script>", are literals joined by "[^>]*"
// and a shortest body. A match of "[^>]*>" ends at the first ">" and a shortest body at the first
// closing literal, so a match is fixed once its literals are found. The literals are found by
// byte scans; only where a byte outside ASCII stands in a literal's place does the engine decide,
// over a few bytes, because its case-insensitive matching folds some other characters onto ASCII
// letters (ſ onto s, the Kelvin sign onto k).

namespace {

using namespace std::string_view_literals;

struct Literal {
    std::string_view text;      // lower-case ASCII
    platform::LazyRegex engine; // the same literal for the engine, case-insensitive
};

const Literal metaOpening{"<meta", platform::LazyRegex{R"((?i)<meta\b)"}};
const Literal titleOpening{"<title", platform::LazyRegex{R"((?i)<title)"}};
const Literal titleClosing{"</title>", platform::LazyRegex{R"((?i)<\/title>)"}};
const Literal scriptOpening{"<script", platform::LazyRegex{R"((?i)<script)"}};
const Literal scriptClosing{"</script>", platform::LazyRegex{R"((?i)<\/script>)"}};
const Literal jsonLDType{"application/ld+json",
                         platform::LazyRegex{R"((?i)application\/ld\+json)"}};

constexpr auto npos = std::string_view::npos;
// A character takes at most four bytes in UTF-8.
constexpr std::size_t maximumCharacterBytes = 4;

bool isASCII(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}
bool isASCIIWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// `length` bytes from `position` on, stretched so as not to cut a character.
std::string_view window(std::string_view text, std::size_t position, std::size_t length) {
    std::size_t end = std::min(text.size(), position + length);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return text.substr(position, end - position);
}

// Where the engine's match of the literal that starts at `position` ends, if it starts there.
std::optional<std::size_t> engineMatchEnd(std::string_view text, std::size_t position,
                                          const Literal& literal) {
    // Each letter of the literal takes at least one character of the text, and one more
    // character lets a trailing "\b" see what follows.
    auto span = window(text, position, (literal.text.size() + 1) * maximumCharacterBytes);
    auto match = literal.engine().firstMatch(span);
    if (!match || match->begin != 0)
        return std::nullopt;
    return position + match->end;
}

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool byEngine = false; // the engine matched it, trailing "\b" included
};

// The literal's match at `position`; nothing when it does not match there.
std::optional<Span> literalAt(std::string_view text, std::size_t position, const Literal& literal) {
    for (std::size_t k = 0; k < literal.text.size(); ++k) {
        if (position + k >= text.size())
            return std::nullopt;
        char c = text[position + k];
        if (!isASCII(c)) {
            if (auto end = engineMatchEnd(text, position, literal))
                return Span{position, *end, true};
            return std::nullopt;
        }
        if (platform::Text::asciiLowercased(c) != literal.text[k])
            return std::nullopt;
    }
    return Span{position, position + literal.text.size(), false};
}

// The first "<" at or after `from` that the byte `second` (a lower-case ASCII letter or "/") or
// a byte outside ASCII follows; npos when there is none. Recipe pages are dense with tags, so
// this looks at sixteen bytes at a time where it can.
std::size_t nextCandidate(std::string_view text, std::size_t from, char second) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    auto isCandidate = [&](std::size_t i) {
        if (bytes[i] != '<' || i + 1 >= size)
            return false;
        unsigned char next = bytes[i + 1];
        return next >= 0x80 || (next | 0x20) == static_cast<unsigned char>(second);
    };
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i opening = _mm_set1_epi8('<');
    const __m128i secondByte = _mm_set1_epi8(second);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + 17 <= size; i += 16) {
        __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
        __m128i isOpening = _mm_cmpeq_epi8(here, opening);
        __m128i isSecond = _mm_cmpeq_epi8(_mm_or_si128(next, caseBit), secondByte);
        auto openings = static_cast<unsigned>(_mm_movemask_epi8(isOpening));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(isOpening, isSecond))) |
                    (openings & static_cast<unsigned>(_mm_movemask_epi8(next)));
        if (mask)
            return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i < size; ++i)
        if (isCandidate(i))
            return i;
    return npos;
}

// The first match of a "<"-led literal at or after `from`.
std::optional<Span> findLiteral(std::string_view text, std::size_t from, const Literal& literal) {
    while (from < text.size()) {
        std::size_t position = nextCandidate(text, from, literal.text[1]);
        if (position == npos)
            return std::nullopt;
        if (auto span = literalAt(text, position, literal))
            return span;
        from = position + 1;
    }
    return std::nullopt;
}

// Whether `text` holds the literal anywhere.
bool containsLiteral(std::string_view text, const Literal& literal) {
    for (char c : text)
        if (!isASCII(c))
            return literal.engine().isFound(text);
    for (std::size_t i = 0; i + literal.text.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < literal.text.size() &&
               platform::Text::asciiLowercased(text[i + k]) == literal.text[k])
            ++k;
        if (k == literal.text.size())
            return true;
    }
    return false;
}

// Whether "\b" holds right after "<meta", which ends in a word character.
std::optional<bool> isBoundaryAfterMeta(std::string_view text, std::size_t position) {
    if (position >= text.size())
        return true;
    char c = text[position];
    if (isASCII(c))
        return !isASCIIWordCharacter(c);
    return std::nullopt; // the engine decides
}

} // namespace

namespace PageScan {

std::vector<std::string_view> metaTags(std::string_view html) {
    std::vector<std::string_view> tags;
    std::size_t from = 0;
    std::size_t close = npos;
    while (auto opening = findLiteral(html, from, metaOpening)) {
        std::size_t literalEnd = opening->end;
        bool matches = true;
        if (!opening->byEngine) {
            if (auto boundary = isBoundaryAfterMeta(html, literalEnd))
                matches = *boundary;
            else
                matches = engineMatchEnd(html, opening->begin, metaOpening).has_value();
        }
        // Openings that do not match share the ">" that follows them: find it once.
        if (close == npos || close < literalEnd)
            close = html.find('>', literalEnd);
        if (close == npos)
            break; // no match here, nor anywhere after
        if (matches) {
            tags.push_back(html.substr(opening->begin, close + 1 - opening->begin));
            from = close + 1;
        } else {
            from = opening->begin + 1;
        }
    }
    return tags;
}

std::optional<std::string> firstTitleBody(std::string_view html) {
    auto opening = findLiteral(html, 0, titleOpening);
    if (!opening)
        return std::nullopt;
    // A later opening would need a ">" and a closing tag further on too: when this one lacks
    // either, there is no match at all.
    std::size_t bodyStart = html.find('>', opening->end);
    if (bodyStart == npos)
        return std::nullopt;
    ++bodyStart;
    auto closing = findLiteral(html, bodyStart, titleClosing);
    if (!closing)
        return std::nullopt;
    return std::string(html.substr(bodyStart, closing->begin - bodyStart));
}

std::vector<std::string> jsonLDBodies(std::string_view html) {
    std::vector<std::string> bodies;
    std::size_t from = 0;
    while (auto opening = findLiteral(html, from, scriptOpening)) {
        std::size_t openingEnd = html.find('>', opening->end);
        if (openingEnd == npos)
            break;
        if (!containsLiteral(html.substr(opening->end, openingEnd - opening->end), jsonLDType)) {
            // Any opening before this ">" shares it, and sees only part of these attributes.
            from = openingEnd + 1;
            continue;
        }
        std::size_t bodyStart = openingEnd + 1;
        auto closing = findLiteral(html, bodyStart, scriptClosing);
        if (!closing)
            break;
        bodies.emplace_back(html.substr(bodyStart, closing->begin - bodyStart));
        from = closing->end;
    }
    return bodies;
}

} // namespace PageScan

} // namespace cuvo::web
