#pragma once

// What a line of recipe text says about where it stands in a recipe, for readers of other
// sources (a web page's markup) that find the sections themselves: the heading of a section, in
// the languages the rule-based parser knows, and whether a line begins with an amount.

#include <optional>
#include <string_view>

namespace cuvo::structuring::RecipeSections {

enum class Section { ingredients, method, other };

// The section that `heading` names ("Ingredients", "Zubereitung:", "Method (serves 4)"); nothing
// for any other text.
std::optional<Section> named(std::string_view heading);

// The line is the label of a button or a site element ("Print recipe", "Jump to recipe").
bool isClutter(std::string_view line);

// The text begins with an amount: an optional bullet, then a digit or a vulgar fraction.
bool startsWithAmount(std::string_view text);

} // namespace cuvo::structuring::RecipeSections
