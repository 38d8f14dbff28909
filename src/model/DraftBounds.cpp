/*
 * Bounds and cleans a recipe draft before it is shown. checked first tests the ingredient count,
 * the step count and the summed bytes of text against their limits, in that order, and throws
 * draftTooLarge for the first limit exceeded. It then strips control characters from every text
 * field. Single-line fields turn line breaks into spaces, while the summary and step paragraphs
 * keep theirs.
 */
#include "cuvo/model/DraftBounds.h"

#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Text.h"

namespace cuvo::model::DraftBounds {

namespace {

using platform::Text::LineBreaks;

void clean(std::string& text, LineBreaks lineBreaks) {
    text = platform::Text::withoutControlCharacters(text, lineBreaks);
}

void check(const RecipeDraft& draft) {
    if (draft.ingredients.size() > maximumIngredients)
        throw RecipeImportError::draftTooLarge(draft.ingredients.size(), maximumIngredients,
                                               "ingredients");
    if (draft.steps.size() > maximumSteps)
        throw RecipeImportError::draftTooLarge(draft.steps.size(), maximumSteps, "steps");
    // Counts bytes rather than characters, over every field the cleaning touches, so a draft
    // within both count limits can still fail here.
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

} // namespace

// The draft is taken by value, cleaned in place and returned. The limits are checked once, here,
// before any cleaning.
RecipeDraft checked(RecipeDraft draft) {
    // Counted before cleaning too: a flood of control characters is not cleaned first.
    check(draft);
    for (std::string* line : {&draft.title, &draft.author, &draft.publisher, &draft.yield})
        clean(*line, LineBreaks::asSpaces);
    clean(draft.summary, LineBreaks::kept);
    for (std::string& line : draft.ingredients)
        clean(line, LineBreaks::asSpaces);
    for (RecipeStep& step : draft.steps) {
        if (step.title)
            clean(*step.title, LineBreaks::asSpaces);
        for (std::string& paragraph : step.paragraphs)
            clean(paragraph, LineBreaks::kept);
    }
    return draft;
}

} // namespace cuvo::model::DraftBounds
