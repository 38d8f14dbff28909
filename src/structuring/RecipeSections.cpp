#include "cuvo/structuring/RecipeSections.h"

#include "LineClassification.h"

namespace cuvo::structuring::RecipeSections {

std::optional<Section> named(std::string_view heading) {
    // Headings are short: a paragraph is never one, and is not lower-cased to find out.
    if (heading.size() > 80)
        return std::nullopt;
    std::string lower = platform::Text::lowercased(platform::Text::trimmed(heading));
    // "Ingredients-", "Method –": a dash after a heading is its colon.
    for (const std::string_view dash : {"-", "\u2013", "\u2014"})
        if (lower.ends_with(dash))
            lower = platform::Text::trimmed(lower.substr(0, lower.size() - dash.size()));
    using namespace LineClassification;
    if (isHeading(lower, ingredientHeadings))
        return Section::ingredients;
    if (isHeading(lower, directionHeadings))
        return Section::method;
    if (isHeading(lower, otherHeadings))
        return Section::other;
    return std::nullopt;
}

bool isClutter(std::string_view line) {
    return LineClassification::isNoise(LineClassification::lineKey(line));
}

bool startsWithAmount(std::string_view text) {
    return LineClassification::startsWithQuantity(text);
}

} // namespace cuvo::structuring::RecipeSections
