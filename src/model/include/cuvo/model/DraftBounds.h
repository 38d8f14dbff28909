#pragma once

// How much one draft may hold: far more than any recipe, far less than a page of filler or a
// link made to fill a disk. A draft past a bound is no recipe, and its import fails with a
// sentence instead of being stored.

#include "cuvo/model/RecipeDraft.h"

#include <cstddef>

namespace cuvo::model::DraftBounds {

inline constexpr std::size_t maximumIngredients = 1000;
inline constexpr std::size_t maximumSteps = 1000;
// The bytes of all its text together: title, byline, summary, yield, ingredients and steps.
inline constexpr std::size_t maximumTextBytes = 1024 * 1024;

// Throws RecipeImportError::draftTooLarge when `draft` is past a bound.
void check(const RecipeDraft& draft);

} // namespace cuvo::model::DraftBounds
