#include "cuvo/document/PlainTextLines.h"

#include "cuvo/platform/Text.h"

#include <iterator>
#include <optional>
#include <string>

namespace cuvo::document::PlainTextLines {

namespace {

// Heights of the heading levels 1 to 6 over body text: the parser takes the tallest line near
// the top for the title, so a document's first-level heading wins over its section headings.
constexpr double headingHeights[] = {2.0, 1.6, 1.4, 1.2, 1.1, 1.1};

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view bulletMarks = "-*+";
constexpr std::string_view boldMark = "**";
constexpr std::string_view codeFence = "```";

// A line that is all of one of these marks, three or more with spaces between, is a rule.
constexpr std::string_view ruleMarks = "-*_";
constexpr std::size_t shortestRule = 3;

std::string_view trimmedView(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end + 1 - start);
}

// The mark when the line is made of one mark (and spaces) only, at least `shortest` times.
std::optional<char> repeatedMark(std::string_view line, std::string_view marks,
                                 std::size_t shortest) {
    if (line.empty() || marks.find(line.front()) == std::string_view::npos)
        return std::nullopt;
    const char mark = line.front();
    std::size_t count = 0;
    for (const char c : line) {
        if (c == mark)
            ++count;
        else if (c != ' ' && c != '\t')
            return std::nullopt;
    }
    return count >= shortest ? std::optional<char>(mark) : std::nullopt;
}

// The level of an ATX heading ("## Method"), with its text in `text`; 0 for other lines.
int headingLevel(std::string_view line, std::string_view& text) {
    const std::size_t hashes = line.find_first_not_of('#');
    const std::size_t level = hashes == std::string_view::npos ? line.size() : hashes;
    if (level == 0 || level > std::size(headingHeights))
        return 0;
    if (level < line.size() && line[level] != ' ' && line[level] != '\t')
        return 0; // "#hashtag" is text
    std::string_view rest = trimmedView(line.substr(level));
    // An optional closing sequence: "## Method ##".
    const std::size_t closing = rest.find_last_not_of('#');
    if (closing == std::string_view::npos)
        rest = {};
    else if (closing + 1 < rest.size() && (rest[closing] == ' ' || rest[closing] == '\t'))
        rest = trimmedView(rest.substr(0, closing + 1));
    text = rest;
    return static_cast<int>(level);
}

// The line without a leading bullet ("- 2 eggs" is "2 eggs"); a bullet alone is an empty item.
std::string_view withoutBullet(std::string_view line) {
    if (line.size() == 1 && bulletMarks.find(line[0]) != std::string_view::npos)
        return {};
    if (line.size() >= 2 && bulletMarks.find(line[0]) != std::string_view::npos &&
        (line[1] == ' ' || line[1] == '\t'))
        return trimmedView(line.substr(2));
    return line;
}

std::string_view withoutQuoteMarks(std::string_view line) {
    while (!line.empty() && line.front() == '>')
        line = trimmedView(line.substr(1));
    return line;
}

std::string withoutBoldMarks(std::string_view text) {
    std::string result;
    for (const std::string& piece : platform::Text::split(text, boldMark))
        result += piece;
    return result;
}

std::vector<std::string_view> physicalLines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        result.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return result;
}

} // namespace

std::vector<TextLine> lines(std::string_view text) {
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    const std::vector<std::string_view> source = physicalLines(text);
    std::vector<TextLine> result;
    // A blank line, a rule or a fence ends a paragraph.
    bool paragraphBreak = true;
    for (std::size_t i = 0; i < source.size(); ++i) {
        std::string_view line = withoutQuoteMarks(trimmedView(source[i]));
        if (line.empty() || line.starts_with(codeFence) ||
            repeatedMark(line, ruleMarks, shortestRule)) {
            paragraphBreak = true;
            continue;
        }
        double height = 1.0;
        std::string_view content;
        if (int level = headingLevel(line, content); level > 0) {
            height = headingHeights[level - 1];
        } else if (std::string_view item = withoutBullet(line); item != line) {
            content = item;
        } else {
            content = line;
            // A line underlined with "===" or "---" is a heading; the underline is no rule then.
            const std::string_view next =
                i + 1 < source.size() ? trimmedView(source[i + 1]) : std::string_view();
            if (repeatedMark(next, "=", 1)) {
                height = headingHeights[0];
                ++i;
            } else if (repeatedMark(next, "-", 2)) {
                height = headingHeights[1];
                ++i;
            }
        }
        std::string cleaned = withoutBoldMarks(content);
        if (trimmedView(cleaned).empty())
            continue;
        result.push_back(TextLine{std::string(trimmedView(cleaned)), true, height, paragraphBreak});
        paragraphBreak = false;
    }
    return result;
}

} // namespace cuvo::document::PlainTextLines
