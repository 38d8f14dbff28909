#include "LineClassification.h"

#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <optional>

namespace cuvo::structuring::LineClassification {

namespace {

// The word lists are lower case: the text compared with them is lower-cased first.

// Buttons and labels of recipe apps and sites; a line whose key equals one of them is dropped.
constexpr std::string_view noise[] = {
    "cook",
    "save",
    "saved",
    "share",
    "scale",
    "print",
    "jump to recipe",
    "read the story",
    "start cooking",
    "mark as cooked",
    "add notes",
    "customize units",
    "add to grocery list in reminders",
    "add to grocery list",
    "recipe units are from the publisher.",
    "save recipe",
    "print recipe",
    "pin recipe",
    "rate this recipe",
    "rate",
    "review",
    "reviews",
    "comments",
    "advertisement",
    "ready to cook?",
    "jump to",
    "pin",
    "email",
    "more",
};
static_assert(platform::Text::hasNoEmptyWord(noise));

// A line whose key begins with one of these is dropped; tested in this order.
constexpr std::string_view noisePrefixes[] = {
    "recipe units are from",
    "click here to see",
    "customize units",
};
static_assert(platform::Text::hasNoEmptyWord(noisePrefixes));

// A title has this many characters.
constexpr std::size_t titleMinimumCharacters = 3;
constexpr std::size_t titleMaximumCharacters = 80;
// Bylines set the site and the author apart with it; a title never holds it.
constexpr std::string_view bylineMark = "\u2022";

// A paragraph whose last word is one of these is continued by the next line.
constexpr std::string_view connectors[] = {
    "and",  "or",  "but",  "the",   "a",    "an", "of", "to", "in",   "into",
    "with", "for", "over", "until", "then", "on", "at", "by", "from", "about",
};
static_assert(platform::Text::hasNoEmptyWord(connectors));

// A paragraph that ends with one of these characters is continued by the next line.
constexpr std::string_view continuationCharacters[] = {
    ",", ";", "(", "\u2013", "\u2014", "-", "&",
};
static_assert(platform::Text::hasNoEmptyWord(continuationCharacters));

// An amount at the start of a line once its bullet is removed: optional white space, then a digit
// or a fraction.
constexpr std::string_view quantityStartPattern = R"(^\s*(\d|[¼½¾⅓⅔⅛⅜⅝⅞]))";

// Follows a box of a checklist ("◻︎"): the box drawn as text, not as a picture.
constexpr char32_t textPresentation = U'\uFE0E';

// A clock time, optionally followed by a date (optional weekday, then month and day or day and
// month).
constexpr std::string_view clockThenDatePattern =
    R"(^\d{1,2}:\d{2}(?:\s?[ap]\.?m\.?)?(?:\s+(?:(?:mon|tue|wed|thu|fri|sat|sun)[a-z]*\.?\s*)?(?:(?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?\s+\d{1,2}|\d{1,2}\s+(?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?))?$)";
// An optional date followed by a clock time.
constexpr std::string_view dateThenClockPattern =
    R"(^(?:(?:(?:mon|tue|wed|thu|fri|sat|sun)[a-z]*\.?\s*)?(?:(?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?\s+\d{1,2}|\d{1,2}\s+(?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?)\s+)?\d{1,2}:\d{2}(?:\s?[ap]\.?m\.?)?$)";
// A weekday followed by a clock time.
constexpr std::string_view weekdayThenClockPattern =
    R"(^(?:mon|tue|wed|thu|fri|sat|sun)[a-z]*\.?\s+\d{1,2}:\d{2}(?:\s?[ap]\.?m\.?)?$)";
// A battery percentage.
constexpr std::string_view batteryPattern = R"(^\d{1,3}\s?%$)";

const platform::LazyRegex quantityStartRegex{quantityStartPattern};

const platform::LazyRegex statusBarRegexes[] = {
    platform::LazyRegex{clockThenDatePattern},
    platform::LazyRegex{dateThenClockPattern},
    platform::LazyRegex{weekdayThenClockPattern},
    platform::LazyRegex{batteryPattern},
};

// `text` begins with `prefix` as whole characters: a byte prefix that a combining mark would
// extend into another character does not count.
bool hasCharacterPrefix(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix))
        return false;
    if (text.size() == prefix.size())
        return true;
    return platform::Text::characterPrefix(text, platform::Text::characterCount(prefix)) == prefix;
}

// The last code point of valid UTF-8 text, as its bytes.
std::string_view lastCharacterBytes(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            break;
    }
    return text.substr(start);
}

} // namespace

std::string lineKey(std::string_view text) {
    return lineKeyOfLowercased(platform::Text::lowercased(platform::Text::trimmed(text)));
}

std::string lineKeyOfLowercased(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t next = position;
        if (platform::Text::isLetter(platform::Text::nextCodePoint(text, next)))
            return std::string(text.substr(position));
        position = next;
    }
    return {};
}

bool isNoise(std::string_view key) {
    if (std::ranges::find(noise, key) != std::ranges::end(noise))
        return true;
    return std::ranges::any_of(
        noisePrefixes, [key](std::string_view prefix) { return hasCharacterPrefix(key, prefix); });
}

std::string_view withoutBullet(std::string_view text) {
    std::size_t position = 0;
    if (text.empty() || bulletCharacters.find(platform::Text::nextCodePoint(text, position)) ==
                            std::u32string_view::npos)
        return text;
    while (position < text.size()) {
        std::size_t next = position;
        const char32_t c = platform::Text::nextCodePoint(text, next);
        if (!platform::Text::isWhitespace(c) && c != textPresentation)
            break;
        position = next;
    }
    return text.substr(position);
}

bool startsWithQuantity(std::string_view text) {
    return quantityStartRegex().isFound(withoutBullet(text));
}

bool isTitleCandidate(std::string_view text) {
    const std::size_t length = platform::Text::characterCount(text);
    return length >= titleMinimumCharacters && length <= titleMaximumCharacters &&
           !startsWithQuantity(text) && !text.ends_with('.') &&
           platform::Text::containsLetter(text) && text.find(bylineMark) == std::string_view::npos;
}

bool isStatusBar(std::string_view text) {
    // Every status-bar pattern needs a colon (a clock) or a percent sign (a battery).
    if (text.find_first_of(":%") == std::string_view::npos)
        return false;
    const std::string candidate = platform::Text::trimmed(platform::Text::lowercased(text));
    return std::ranges::any_of(statusBarRegexes, [&](const platform::LazyRegex& regex) {
        return regex().isFound(candidate);
    });
}

bool isHeading(std::string_view text, HeadingList headings) {
    const auto first = text.find_first_not_of(": ");
    if (first == std::string_view::npos)
        text = {};
    else
        text = text.substr(first, text.find_last_not_of(": ") - first + 1);
    if (headings.empty())
        return false;
    std::optional<std::size_t> textLength;
    for (const auto heading : headings) {
        if (text == heading)
            return true;
        if (text.size() <= heading.size() || text[heading.size()] != ' ' ||
            !text.starts_with(heading))
            continue;
        const std::string_view headingAndSpace = text.substr(0, heading.size() + 1);
        if (!hasCharacterPrefix(text, headingAndSpace))
            continue;
        if (!textLength)
            textLength = platform::Text::characterCount(text);
        const std::size_t headingLength = platform::Text::characterCount(heading);
        // At most 11 characters may follow the space: a short note, not a phrase.
        if (*textLength >= headingLength + 13)
            continue;
        const std::string_view rest = text.substr(headingAndSpace.size());
        if (!startsWithQuantity(rest))
            return true;
    }
    return false;
}

bool startsParagraph(const document::TextLine& line, std::string_view paragraph,
                     ParagraphBreaks breaks) {
    if (!(breaks == ParagraphBreaks::marked ? line.afterParagraphBreak : line.startsBlock))
        return false;
    // The first character of the trimmed text.
    const std::string_view text = line.text;
    for (std::size_t position = 0; position < text.size();) {
        const char32_t c = platform::Text::nextCodePoint(text, position);
        if (platform::Text::isWhitespace(c))
            continue;
        if (platform::Text::isLowercaseLetter(c))
            return false;
        break;
    }
    if (!paragraph.empty() &&
        std::ranges::find(continuationCharacters, lastCharacterBytes(paragraph)) !=
            std::ranges::end(continuationCharacters))
        return false;
    // The last word, words being the pieces between spaces.
    const auto end = paragraph.find_last_not_of(' ');
    if (end == std::string_view::npos)
        return true;
    const auto begin = paragraph.find_last_of(' ', end);
    const std::string_view word =
        paragraph.substr(begin == std::string_view::npos ? 0 : begin + 1,
                         end - (begin == std::string_view::npos ? 0 : begin + 1) + 1);
    return std::ranges::find(connectors, platform::Text::lowercased(word)) ==
           std::ranges::end(connectors);
}

} // namespace cuvo::structuring::LineClassification
