#include "cuvo/model/RecipeStep.h"

#include "cuvo/platform/Text.h"

#include <algorithm>
#include <functional>

namespace cuvo::model {

namespace {

void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

} // namespace

bool operator==(const RecipeStep& a, const RecipeStep& b) {
    if (a.id != b.id || a.title.has_value() != b.title.has_value())
        return false;
    if (a.title && !platform::Text::canonicallyEqual(*a.title, *b.title))
        return false;
    return platform::Text::canonicallyEqual(a.paragraphs, b.paragraphs);
}

} // namespace cuvo::model

std::size_t
std::hash<cuvo::model::RecipeStep>::operator()(const cuvo::model::RecipeStep& step) const noexcept {
    using namespace cuvo::model;
    // Texts are hashed in their canonical form, so canonically equal steps hash alike.
    std::hash<std::string> hashText;
    std::size_t seed = 0;
    for (std::uint8_t byte : step.id.bytes())
        combine(seed, byte);
    combine(seed, step.title.has_value());
    if (step.title)
        combine(seed, hashText(cuvo::platform::Text::canonicalForm(*step.title)));
    combine(seed, step.paragraphs.size());
    for (const auto& paragraph : step.paragraphs)
        combine(seed, hashText(cuvo::platform::Text::canonicalForm(paragraph)));
    return seed;
}
