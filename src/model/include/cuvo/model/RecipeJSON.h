#pragma once

// The JSON form of a draft that the handoff carries and the Cuvo app reads.

#include "cuvo/model/RecipeDraft.h"

#include <optional>
#include <string>
#include <string_view>

namespace cuvo::model::RecipeJSON {

// Compact JSON text of the draft.
std::string write(const RecipeDraft& draft);

// The draft read back; nothing when the text is not a draft's JSON form.
std::optional<RecipeDraft> read(std::string_view json);

} // namespace cuvo::model::RecipeJSON
