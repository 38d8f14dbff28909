#pragma once

// How much one draft may hold, and what: far more than any recipe, far less than a page of filler
// or a link made to fill a disk, and no control characters, which a terminal that shows the draft
// would read as commands. A draft past a bound is no recipe, and its import fails with a sentence
// instead of being stored.

#include "cuvo/model/RecipeDraft.h"

#include <cstddef>

namespace cuvo::model::DraftBounds {

inline constexpr std::size_t maximumIngredients = 1000;
inline constexpr std::size_t maximumSteps = 1000;
// The bytes of all its text together: title, byline, summary, yield, ingredients and steps.
inline constexpr std::size_t maximumTextBytes = 1024 * 1024;

// `draft` as it may be kept: its texts without control characters (line breaks stay in the
// summary and the steps' paragraphs, and become spaces elsewhere). Throws
// RecipeImportError::draftTooLarge when it is past a bound.
RecipeDraft checked(RecipeDraft draft);

} // namespace cuvo::model::DraftBounds
