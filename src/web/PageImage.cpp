#include "PageImage.h"

#include "cuvo/platform/Text.h"

#include <charconv>

namespace cuvo::web::PageImage {

namespace {

using namespace std::string_view_literals;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// An address that names a picture to load: not empty, not inline data.
bool isLoadable(std::string_view address) {
    address = trimmed(address);
    return !address.empty() && !platform::Text::startsWithIgnoringASCIICase(address, "data:"sv);
}

// The number before the descriptor's last letter ("640w", "1.5x"); nothing when it has none.
std::optional<double> descriptorValue(std::string_view descriptor) {
    double value = 0;
    auto [end, error] =
        std::from_chars(descriptor.data(), descriptor.data() + descriptor.size() - 1, value);
    if (error != std::errc() || end != descriptor.data() + descriptor.size() - 1 || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> largestCandidate(std::string_view srcset) {
    std::optional<std::string> best;
    double bestWidth = 0;
    double bestDensity = 0;
    std::size_t at = 0;
    while (at < srcset.size()) {
        // Candidates are "address [descriptor]" separated by commas; an address may hold commas
        // itself, but does not end with one.
        while (at < srcset.size() && (isBlank(srcset[at]) || srcset[at] == ','))
            ++at;
        std::size_t end = at;
        while (end < srcset.size() && !isBlank(srcset[end]))
            ++end;
        std::string_view address = srcset.substr(at, end - at);
        at = end;
        std::string_view descriptor;
        if (address.ends_with(',')) {
            while (address.ends_with(','))
                address.remove_suffix(1);
        } else {
            std::size_t comma = srcset.find(',', at);
            if (comma == std::string_view::npos)
                comma = srcset.size();
            descriptor = trimmed(srcset.substr(at, comma - at));
            at = comma;
        }
        if (address.empty() || !isLoadable(address))
            continue;
        double width = 0;
        double density = 0;
        if (descriptor.ends_with('w') || descriptor.ends_with('W'))
            width = descriptorValue(descriptor).value_or(0);
        else if (descriptor.ends_with('x') || descriptor.ends_with('X'))
            density = descriptorValue(descriptor).value_or(0);
        else if (descriptor.empty())
            density = 1;
        if (!best || width > bestWidth || (bestWidth == 0 && width == 0 && density > bestDensity)) {
            best = std::string(address);
            bestWidth = width;
            bestDensity = density;
        }
    }
    return best;
}

std::optional<std::string> address(const platform::HtmlDocument::Node& image) {
    for (const char* lazy : {"data-src", "data-lazy-src"})
        if (const std::string* value = image.attribute(lazy); value && isLoadable(*value))
            return std::string(trimmed(*value));
    for (const char* set : {"data-srcset", "srcset"})
        if (const std::string* value = image.attribute(set))
            if (auto candidate = largestCandidate(*value))
                return candidate;
    if (const std::string* source = image.attribute("src"); source && isLoadable(*source))
        return std::string(trimmed(*source));
    return std::nullopt;
}

} // namespace cuvo::web::PageImage
