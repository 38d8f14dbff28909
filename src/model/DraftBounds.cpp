#include "cuvo/model/DraftBounds.h"

#include "cuvo/model/RecipeImportError.h"

namespace cuvo::model::DraftBounds {

void check(const RecipeDraft& draft) {
    if (draft.ingredients.size() > maximumIngredients)
        throw RecipeImportError::draftTooLarge(draft.ingredients.size(), maximumIngredients,
                                               "ingredients");
    if (draft.steps.size() > maximumSteps)
        throw RecipeImportError::draftTooLarge(draft.steps.size(), maximumSteps, "steps");
    std::size_t bytes = draft.title.size() + draft.author.size() + draft.publisher.size() +
                        draft.summary.size() + draft.yield.size();
    for (const std::string& line : draft.ingredients)
        bytes += line.size();
    for (const RecipeStep& step : draft.steps) {
        bytes += step.title ? step.title->size() : 0;
        for (const std::string& paragraph : step.paragraphs)
            bytes += paragraph.size();
    }
    if (bytes > maximumTextBytes)
        throw RecipeImportError::draftTooLarge(bytes, maximumTextBytes, "bytes of text");
}

} // namespace cuvo::model::DraftBounds
