#pragma once

// Structuring a document's text lines into a recipe with a language model. The answer is checked
// before it is used: every ingredient must be found in the source text, copied step numbers are
// removed and empty pieces dropped. Every failure of the model is absorbed (nothing comes back).

#include "cuvo/document/TextLine.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/LanguageModel.h"

#include <cstddef>
#include <optional>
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

// The model's recipe for the lines, or nothing when no model is given or available, the model
// fails, or its answer keeps neither an ingredient nor a step. Never throws.
std::optional<model::RecipeDraft> structure(const std::vector<document::TextLine>& lines,
                                            const platform::LanguageModel* model);

// The prompt sent for the lines: the prefix, then the lines' paragraphs separated by blank lines,
// cut to `textLimit` characters.
std::string prompt(const std::vector<document::TextLine>& lines);

} // namespace RecipeStructurer

} // namespace cuvo::structuring
