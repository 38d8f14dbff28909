#include "cuvo/web/PageAddress.h"

#include "cuvo/platform/UTType.h"

namespace cuvo::web {

namespace PageAddress {

namespace {

using namespace std::string_view_literals;

constexpr auto whiteSpace = " \t\r\n\f\v"sv;
constexpr auto assumedScheme = "https://"sv;

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` starts with a scheme ("mailto:", "https://"): letters, digits, "+", "-" and "."
// after a letter, then a colon that no digit follows ("example.com:8080" is a host and a port).
bool hasScheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos || !isAsciiLetter(text[0]))
        return false;
    for (const char c : text.substr(0, colon))
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    return colon + 1 == text.size() || !isAsciiDigit(text[colon + 1]);
}

// A picture or a PDF by its name's extension, the query and fragment left aside.
bool namesDocumentFile(std::string_view text) {
    const std::string_view name = text.substr(0, text.find_first_of("?#"));
    return platform::UTType::ofFile({}, name) != platform::UTType::data;
}

} // namespace

std::optional<platform::Url> fromUserText(std::string_view text) {
    const std::size_t start = text.find_first_not_of(whiteSpace);
    if (start == std::string_view::npos)
        return std::nullopt;
    text = text.substr(start, text.find_last_not_of(whiteSpace) + 1 - start);

    if (hasScheme(text)) {
        auto address = platform::Url::parse(text);
        if (!address || !address->isWebAddress() || address->host().empty())
            return std::nullopt;
        return address;
    }
    if (namesDocumentFile(text))
        return std::nullopt;
    text.remove_prefix(text.starts_with("//") ? 2 : 0);
    auto address = platform::Url::parse(std::string(assumedScheme) + std::string(text));
    if (!address)
        return std::nullopt;
    // A host name of one word ("soup") is more likely a mistyped file than a page.
    if (address->host().find_first_of(".:") == std::string::npos)
        return std::nullopt;
    return address;
}

} // namespace PageAddress

} // namespace cuvo::web
