#include "HTMLText.h"

#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace cuvo::web {

namespace {

using namespace std::string_view_literals;

// Break, paragraph and list-item ends: each ends a line.
constexpr auto lineEndTagPattern = R"((?i)<br\s*/?>|</p>|</li>)"sv;
// A character reference; the semicolon is required.
constexpr auto referencePattern = R"(&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z][a-zA-Z0-9]*);)"sv;
// Blanks that collapse into one space.
constexpr auto blankRunPattern = R"([ \t\u00A0]+)"sv;

constexpr char32_t largestCodePoint = 0x10FFFF;

// The named references this system knows; lookup is case-sensitive. "nbsp" is deliberately an
// ordinary space: recipe text wants no no-break spaces.
const std::unordered_map<std::string_view, std::string_view>& namedReferences() {
    static const std::unordered_map<std::string_view, std::string_view> table{
        {"amp", "&"},         {"lt", "<"},          {"gt", ">"},          {"quot", "\""},
        {"apos", "'"},        {"nbsp", " "},        {"ndash", "\u2013"},  {"mdash", "\u2014"},
        {"hellip", "\u2026"}, {"deg", "\u00B0"},    {"times", "\u00D7"},  {"lsquo", "\u2018"},
        {"rsquo", "\u2019"},  {"ldquo", "\u201C"},  {"rdquo", "\u201D"},  {"laquo", "\u00AB"},
        {"raquo", "\u00BB"},  {"frac12", "\u00BD"}, {"frac14", "\u00BC"}, {"frac34", "\u00BE"},
        {"frac13", "\u2153"}, {"frac23", "\u2154"}, {"frac18", "\u215B"}, {"eacute", "\u00E9"},
        {"egrave", "\u00E8"}, {"ecirc", "\u00EA"},  {"aacute", "\u00E1"}, {"agrave", "\u00E0"},
        {"acirc", "\u00E2"},  {"iacute", "\u00ED"}, {"oacute", "\u00F3"}, {"uacute", "\u00FA"},
        {"ntilde", "\u00F1"}, {"ccedil", "\u00E7"}, {"uuml", "\u00FC"},   {"ouml", "\u00F6"},
        {"auml", "\u00E4"},   {"szlig", "\u00DF"},  {"copy", "\u00A9"},   {"reg", "\u00AE"},
        {"trade", "\u2122"},  {"bull", "\u2022"},
    };
    return table;
}

const platform::LazyRegex lineEndTagRegex{lineEndTagPattern};
const platform::LazyRegex referenceRegex{referencePattern};
const platform::LazyRegex blankRunRegex{blankRunPattern};

// The text for one reference body (between "&" and ";"); nothing when the reference stays.
std::optional<std::string> replacementFor(std::string_view body) {
    if (body.starts_with('#')) {
        int base = 10;
        std::string_view digits = body.substr(1);
        if (digits.starts_with('x') || digits.starts_with('X')) {
            base = 16;
            digits.remove_prefix(1);
        }
        std::uint32_t value = 0;
        auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        if (error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt; // more than 32 bits
        if (value > largestCodePoint || (value >= 0xD800 && value <= 0xDFFF))
            return std::nullopt;
        return platform::Text::fromCodePoint(static_cast<char32_t>(value));
    }
    const auto& table = namedReferences();
    if (auto entry = table.find(body); entry != table.end())
        return std::string(entry->second);
    return std::nullopt;
}

std::string decodePass(std::string_view text) {
    return referenceRegex().replacingAll(text, [](const platform::RegexMatch& match) {
        const auto& body = match.group(1);
        if (!body)
            return match.text;
        return replacementFor(*body).value_or(match.text);
    });
}

// Blank runs of length one that are already a single space leave the line unchanged, so the
// pattern only has work where a tab, a no-break space or two spaces in a row occur.
bool mayHaveBlankRunToCollapse(std::string_view line) {
    return line.find('\t') != std::string_view::npos ||
           line.find("\u00A0") != std::string_view::npos ||
           line.find("  ") != std::string_view::npos;
}

} // namespace

namespace HTMLText {

std::string removingTags(std::string_view html) {
    std::string text;
    text.reserve(html.size());
    std::size_t position = 0;
    while (position < html.size()) {
        std::size_t opening = html.find('<', position);
        if (opening == std::string_view::npos)
            break;
        // At least one character that is not ">" must follow "<"; then the tag runs to the
        // first ">". Without a ">" further on, no tag starts here or anywhere later.
        if (opening + 1 < html.size() && html[opening + 1] != '>') {
            std::size_t closing = html.find('>', opening + 2);
            if (closing == std::string_view::npos)
                break;
            text.append(html, position, opening - position);
            position = closing + 1;
            continue;
        }
        text.append(html, position, opening + 1 - position);
        position = opening + 1;
    }
    text.append(html.substr(std::min(position, html.size())));
    return text;
}

std::string decodeEntities(std::string_view text) {
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    std::string once = decodePass(text);
    if (once.find('&') == std::string::npos)
        return once;
    return decodePass(once);
}

std::string clean(std::string_view html) {
    std::string text(html);
    // Both tag patterns begin with "<": without one there is nothing for them to do.
    if (text.find('<') != std::string::npos) {
        text = lineEndTagRegex().replacingAll(text, "\n");
        text = HTMLText::removingTags(text);
    }
    text = decodeEntities(text);

    std::string result;
    auto appendLine = [&result](std::string_view line) {
        std::string collapsed = mayHaveBlankRunToCollapse(line)
                                    ? blankRunRegex().replacingAll(line, " ")
                                    : std::string(line);
        std::string trimmedLine = platform::Text::trimmed(collapsed);
        if (trimmedLine.empty())
            return;
        if (!result.empty())
            result += '\n';
        result += trimmedLine;
    };

    // Newline characters: LF, VT, FF, CR, and NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR by
    // their UTF-8 bytes.
    std::string_view rest(text);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        auto byte = static_cast<unsigned char>(rest[i]);
        std::size_t length = 0;
        if (byte >= 0x0A && byte <= 0x0D)
            length = 1;
        else if (byte == 0xC2 && rest.substr(i + 1, 1) == "\x85")
            length = 2;
        else if (byte == 0xE2 &&
                 (rest.substr(i + 1, 2) == "\x80\xA8" || rest.substr(i + 1, 2) == "\x80\xA9"))
            length = 3;
        if (length == 0)
            continue;
        appendLine(rest.substr(lineStart, i - lineStart));
        i += length - 1;
        lineStart = i + 1;
    }
    appendLine(std::string_view(text).substr(lineStart));
    return result;
}

} // namespace HTMLText

} // namespace cuvo::web
