#include "cuvo/share/SheetContent.h"

#include "cuvo/platform/Text.h"

#include <algorithm>
#include <variant>

namespace cuvo::share::SheetContent {

namespace {

std::string counted(std::size_t count, const char* what) {
    return std::to_string(count) + " " + what;
}

// The recipe's own blocks: what Save stores, line by line, so that the user can check it first.
void addRecipe(const model::RecipeDraft& draft, std::size_t recipe, std::vector<Block>& blocks) {
    auto add = [&blocks, recipe](Role role, std::string text) {
        blocks.push_back(Block{role, std::move(text), recipe});
    };
    if (!draft.ingredients.empty()) {
        add(Role::sectionHeading, "Ingredients");
        for (std::size_t i = 0; i < draft.ingredients.size(); ++i)
            add(Role::ingredient,
                std::ranges::find(draft.uncertainAmounts, i) == draft.uncertainAmounts.end()
                    ? draft.ingredients[i]
                    : draft.ingredients[i] + std::string(checkAmountMark));
    }
    if (!draft.steps.empty()) {
        add(Role::sectionHeading, "Method");
        std::size_t number = 0;
        for (const model::RecipeStep& step : draft.steps) {
            ++number;
            if (step.title && !step.title->empty())
                add(Role::stepTitle, *step.title);
            bool first = true;
            for (const std::string& paragraph : step.paragraphs) {
                add(Role::step, first ? std::to_string(number) + ". " + paragraph : paragraph);
                first = false;
            }
            if (first) // a step with a title only still has its number
                add(Role::step, std::to_string(number) + ".");
        }
    }
}

// The byline and the counts of a recipe.
void addHeading(const model::RecipeDraft& draft, std::size_t recipe, std::vector<Block>& blocks) {
    if (!draft.publisher.empty())
        blocks.push_back({Role::byline,
                          draft.publisher + (draft.author.empty() ? "" : " • " + draft.author),
                          recipe});
    blocks.push_back(
        {Role::ingredientCount, counted(draft.ingredients.size(), "ingredients"), recipe});
    blocks.push_back({Role::stepCount, counted(draft.steps.size(), "steps"), recipe});
}

void addNotices(const ShareImportModel::Ready& ready, std::vector<Block>& blocks) {
    const model::RecipeDraft& draft = ready.draft;
    if (!draft.sourceURL)
        blocks.push_back(
            {Role::fileNotice, "Read from your file. You can check it in Cuvo before saving."});
    else if (!draft.isComplete())
        blocks.push_back(
            {Role::incompleteNotice,
             "This page doesn’t include a complete recipe. You can fill in the rest in Cuvo."});
    if (ready.notice)
        blocks.push_back({Role::readingNotice, *ready.notice});
    // A wrong amount spoils a dish: where a picture's amounts were hard to read, say so, and
    // mark the lines.
    std::size_t uncertain = 0;
    for (std::size_t i = 0; i < ready.recipeCount(); ++i) {
        const model::RecipeDraft& recipe = ready.recipe(i);
        uncertain += static_cast<std::size_t>(
            std::ranges::count_if(recipe.uncertainAmounts, [&](std::size_t index) {
                return index < recipe.ingredients.size();
            }));
    }
    if (uncertain == 1)
        blocks.push_back({Role::amountNotice, "1 amount was hard to read. Check it in Cuvo."});
    else if (uncertain > 1)
        blocks.push_back(
            {Role::amountNotice,
             std::to_string(uncertain) + " amounts were hard to read. Check them in Cuvo."});
}

void addPreview(const ShareImportModel::Ready& ready, std::vector<Block>& blocks) {
    const model::RecipeDraft& draft = ready.draft;
    // First, where the eye starts: the draft is still here and Save can be pressed again.
    if (ready.handoffError)
        blocks.push_back({Role::handoffError, *ready.handoffError});
    if (ready.recipeCount() > 1) {
        // Each recipe under its title, with whether Save hands it over.
        blocks.push_back(
            {Role::recipeCount, counted(ready.recipeCount(), "recipes in this document")});
        addNotices(ready, blocks);
        for (std::size_t i = 0; i < ready.recipeCount(); ++i) {
            const model::RecipeDraft& recipe = ready.recipe(i);
            blocks.push_back({Role::recipeChoice, recipe.title, i, ready.isChosen(i)});
            if (recipe.imageData)
                blocks.push_back({Role::photo, "Photo", i});
            addHeading(recipe, i, blocks);
            if (!recipe.summary.empty())
                blocks.push_back({Role::summary, recipe.summary, i});
            addRecipe(recipe, i, blocks);
        }
        return;
    }
    if (draft.imageData)
        blocks.push_back({Role::photo, "Photo"});
    blocks.push_back({Role::title, draft.title});
    addHeading(draft, 0, blocks);
    addNotices(ready, blocks);
    if (!draft.summary.empty())
        blocks.push_back({Role::summary, draft.summary});
    addRecipe(draft, 0, blocks);
}

} // namespace

std::vector<Block> of(const ShareImportModel::Phase& phase) {
    std::vector<Block> blocks;
    if (std::holds_alternative<ShareImportModel::Loading>(phase))
        blocks.push_back({Role::waiting, "Finding the recipe…"});
    else if (const auto* saving = std::get_if<ShareImportModel::Saving>(&phase))
        blocks.push_back({Role::waiting, saving->tooLateToCancel
                                             ? "Saving to Cuvo… It’s too late to cancel."
                                             : "Saving to Cuvo…"});
    else if (std::holds_alternative<ShareImportModel::Saved>(phase))
        blocks.push_back({Role::savedTitle, "Saved to Cuvo"});
    else if (const auto* failed = std::get_if<ShareImportModel::Failed>(&phase)) {
        blocks.push_back({Role::failureTitle, "Couldn’t Import"});
        blocks.push_back({Role::failureMessage, failed->message});
    } else
        addPreview(std::get<ShareImportModel::Ready>(phase), blocks);
    return blocks;
}

bool isSaveable(const ShareImportModel::Phase& phase) {
    const auto* ready = std::get_if<ShareImportModel::Ready>(&phase);
    if (!ready)
        return false;
    for (std::size_t i = 0; i < ready->recipeCount(); ++i)
        if (ready->isChosen(i))
            return true;
    return false;
}

bool showsSameDrafts(const ShareImportModel::Phase& a, const ShareImportModel::Phase& b) {
    const auto* first = std::get_if<ShareImportModel::Ready>(&a);
    const auto* second = std::get_if<ShareImportModel::Ready>(&b);
    if (!first || !second)
        return a == b;
    ShareImportModel::Ready unchosen = *second;
    unchosen.chosen = first->chosen;
    return *first == unchosen;
}

std::string text(const std::vector<Block>& blocks) {
    // Whatever a page, file, link or message put in a block, a terminal gets only the text of
    // it: the sequences written to a terminal are its writer's own.
    auto shown = [&blocks](std::size_t i) {
        return platform::Text::withoutControlCharacters(blocks[i].text,
                                                        platform::Text::LineBreaks::kept);
    };
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        switch (blocks[i].role) {
        case Role::handoffError:
            out += "! " + shown(i) + "\n\n";
            continue;
        case Role::photo:
            out += "[" + shown(i) + "]\n";
            continue;
        case Role::ingredientCount:
            // The step count follows on the same line, as the window shows them side by side.
            out += shown(i);
            if (i + 1 < blocks.size() && blocks[i + 1].role == Role::stepCount)
                out += "   " + shown(++i);
            out += "\n";
            continue;
        case Role::summary:
        case Role::sectionHeading:
            out += "\n" + shown(i) + "\n";
            continue;
        case Role::ingredient:
            out += "• " + shown(i) + "\n";
            continue;
        case Role::recipeChoice:
            out += std::string("\n") + (blocks[i].chosen ? "[x] " : "[ ] ") +
                   std::to_string(blocks[i].recipe + 1) + ". " + shown(i) + "\n";
            continue;
        default:
            out += shown(i) + "\n";
        }
    }
    return out;
}

} // namespace cuvo::share::SheetContent
