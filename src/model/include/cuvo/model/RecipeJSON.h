#pragma once

// The JSON form of a draft that the handoff carries and the Cuvo app reads.

#include "cuvo/model/RecipeDraft.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cuvo::model::RecipeJSON {

// Compact JSON text of the draft.
std::string write(const RecipeDraft& draft);

// Why a text is not a draft's JSON form: what() names the first thing wrong, as a phrase
// ("“yield” is missing", "step 2: “id” is not a UUID").
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The draft read back; throws ReadError when the text is not a draft's JSON form.
RecipeDraft readDraft(std::string_view json);

// The draft read back; nothing when the text is not a draft's JSON form.
std::optional<RecipeDraft> read(std::string_view json);

} // namespace cuvo::model::RecipeJSON
