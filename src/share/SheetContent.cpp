#include "cuvo/share/SheetContent.h"

#include "cuvo/platform/Text.h"

#include <variant>

namespace cuvo::share::SheetContent {

namespace {

std::string counted(std::size_t count, const char* what) {
    return std::to_string(count) + " " + what;
}

void addPreview(const ShareImportModel::Ready& ready, std::vector<Block>& blocks) {
    const model::RecipeDraft& draft = ready.draft;
    auto add = [&blocks](Role role, std::string text) {
        blocks.push_back(Block{role, std::move(text)});
    };
    // First, where the eye starts: the draft is still here and Save can be pressed again.
    if (ready.handoffError)
        add(Role::handoffError, *ready.handoffError);
    if (draft.imageData)
        add(Role::photo, "Photo");
    add(Role::title, draft.title);
    if (!draft.publisher.empty())
        add(Role::byline, draft.publisher + (draft.author.empty() ? "" : " • " + draft.author));
    add(Role::ingredientCount, counted(draft.ingredients.size(), "ingredients"));
    add(Role::stepCount, counted(draft.steps.size(), "steps"));
    if (!draft.sourceURL)
        add(Role::fileNotice, "Read from your file. You can check it in Cuvo before saving.");
    else if (!draft.isComplete())
        add(Role::incompleteNotice,
            "This page doesn’t include a complete recipe. You can fill in the rest in Cuvo.");
    if (ready.notice)
        add(Role::readingNotice, *ready.notice);
    if (!draft.summary.empty())
        add(Role::summary, draft.summary);

    // What Save stores, line by line, so that the user can check it first.
    if (!draft.ingredients.empty()) {
        add(Role::sectionHeading, "Ingredients");
        for (const std::string& line : draft.ingredients)
            add(Role::ingredient, line);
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
    return std::holds_alternative<ShareImportModel::Ready>(phase);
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
        default:
            out += shown(i) + "\n";
        }
    }
    return out;
}

} // namespace cuvo::share::SheetContent
