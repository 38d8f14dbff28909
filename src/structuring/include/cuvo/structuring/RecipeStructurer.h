#pragma once

// Structuring a document's text lines into a recipe with a language model. The answer is checked
// before it is used: every ingredient must be found in the source text, copied step numbers are
// removed and empty pieces dropped. A model that cannot be used gives no recipe but its reason,
// so that the user learns why the rules alone read the document.

#include "cuvo/document/TextLine.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/LanguageModel.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::structuring {

namespace RecipeStructurer {

inline constexpr std::string_view instructions =
    "You extract recipes from text recognized in screenshots and PDFs. Copy wording exactly; never "
    "invent, reword, or convert amounts. Ignore app buttons, ads, navigation and reviews. If text "
    "appears in two columns, ingredients and directions may be interleaved; put each line where it "
    "belongs. Each paragraph of the method is one step unless the text numbers its steps.";
inline constexpr std::string_view promptPrefix = "Recipe text:\n";
inline constexpr std::size_t textLimit = 9000; // characters of document text sent

// Shown when the model's answer is not the recipe record it was asked for.
inline constexpr std::string_view notARecipe = "The language model’s answer isn’t a recipe.";

// Why the model could not be used.
struct Failure {
    std::string reason; // one sentence for the user: "Couldn’t connect to the server."
    std::string detail; // the transport's or the checker's own text, for a log; may be empty
    friend bool operator==(const Failure&, const Failure&) = default;
};

struct Outcome {
    // The model's recipe; nothing when there is no model, it failed, or its answer keeps neither
    // an ingredient nor a step.
    std::optional<model::RecipeDraft> draft;
    // Set when the model could not be used: it could not be reached, did not answer in time,
    // or answered with something other than a recipe.
    std::optional<Failure> failure;
};

// The model's recipe for the lines. Never throws.
Outcome structure(const std::vector<document::TextLine>& lines,
                  const platform::LanguageModel* model);

// The prompt sent for the lines: the prefix, then the lines' paragraphs separated by blank lines,
// cut to `textLimit` characters.
std::string prompt(const std::vector<document::TextLine>& lines);

} // namespace RecipeStructurer

} // namespace cuvo::structuring
