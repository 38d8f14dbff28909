/*
 * Turns a document's bytes or files into recipe drafts. The reader extracts text lines and page
 * images. The lines are parsed by rules, and when ingredients or steps are still missing and a
 * language model is given, the model fills them in. A dish photo is then sought on the pages.
 * draft yields one draft for the whole document; recipes first splits the lines into recipes with
 * RecipeBoundaries and gives each its own photo. Progress goes to the optional callback in Options
 * at each step, and a document without text throws noTextFound.
 */
#include "cuvo/structuring/DocumentRecipeImporter.h"

#include "RecipeBoundaries.h"
#include "cuvo/document/DishPhotoFinder.h"
#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/structuring/RecipeStructurer.h"
#include "cuvo/structuring/RecipeTextParser.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace cuvo::structuring {

namespace DocumentRecipeImporter {

const std::vector<platform::UTType>& supportedTypes() {
    static const std::vector<platform::UTType> types{platform::UTType::pdf, platform::UTType::image,
                                                     platform::UTType::plainText};
    return types;
}

namespace {

void report(const Options& options, Progress::Step step,
            const document::DocumentTextReader::Progress& reading = {}) {
    if (options.progress)
        options.progress(Progress{step, reading});
}

document::DocumentTextReader::ProgressHandler readerProgress(const Options& options) {
    if (!options.progress)
        return {};
    // The handler holds options by reference, so it may only be called while the caller's Options
    // still lives.
    return [&options](const document::DocumentTextReader::Progress& at) {
        report(options, Progress::Step::reading, at);
    };
}

// The draft of the lines of one recipe, structured by the rules and, where they leave gaps, the
// language model; with the default title when none was found.
Result structured(const std::vector<document::TextLine>& lines, const Options& options) {
    Result outcome{RecipeTextParser::parse(lines), std::nullopt};
    model::RecipeDraft& result = outcome.draft;

    // The model is asked only when the rules left the ingredients or the steps empty and a model
    // is set. Its draft is merged into the rule-based one, and its failure is kept in the outcome
    // rather than thrown.
    if ((result.ingredients.empty() || result.steps.empty()) && options.languageModel) {
        report(options, Progress::Step::askingLanguageModel);
        RecipeStructurer::Outcome answer =
            RecipeStructurer::structure(lines, options.languageModel.get());
        if (answer.draft)
            result = result.merged(*answer.draft);
        outcome.languageModelFailure = std::move(answer.failure);
    }

    // The default title is set after merging, so a title found by the model is kept.
    if (result.title.empty())
        result.title = defaultTitle;
    return outcome;
}

const platform::ImageClassifier& classifierOf(const Options& options) {
    // Falls back to the platform's system classifier when Options holds none.
    return options.classifier ? *options.classifier : platform::systemImageClassifier();
}

// The draft of a document that has been read: its lines structured, its photo found.
Result draftOf(const document::DocumentTextReader::Result& document, const Options& options) {
    if (document.lines.empty())
        throw model::RecipeImportError::noTextFound();

    Result outcome = structured(document.lines, options);
    model::RecipeDraft& result = outcome.draft;
    // Pages are tried in order, and the search stops at the first one that yields a photo, so
    // later pages are never classified.
    for (const document::PageImage& page : document.pages) {
        if (result.imageData)
            break;
        report(options, Progress::Step::lookingForPhoto);
        result.imageData =
            document::DishPhotoFinder::dishPhoto(page.image, page.textBoxes, classifierOf(options));
    }
    return outcome;
}

// The recipes of a document that has been read, each with the photo of the first of its pages
// that shows one not given to a recipe before it.
Recipes recipesOf(const document::DocumentTextReader::Result& document, const Options& options) {
    if (document.lines.empty())
        throw model::RecipeImportError::noTextFound();
    const std::vector<std::vector<document::TextLine>> parts =
        RecipeBoundaries::recipes(document.lines);
    // With one recipe, the whole document goes through draftOf, so the result is the same as draft
    // would give.
    if (parts.size() == 1) {
        Result only = draftOf(document, options);
        return Recipes{{std::move(only.draft)}, std::move(only.languageModelFailure)};
    }

    Recipes recipes;
    // Each page is looked at once: its photo, or nothing, waiting for the recipe it goes to.
    std::map<int, std::optional<std::string>> photos;
    for (const std::vector<document::TextLine>& part : parts) {
        Result read = structured(part, options);
        // Only the first language model failure among the recipes is kept.
        if (read.languageModelFailure && !recipes.languageModelFailure)
            recipes.languageModelFailure = std::move(read.languageModelFailure);
        // Pages holding any of the recipe's lines are checked in document order, and the first
        // with a still unclaimed photo gives it. For example, with recipe A on pages 1 and 2,
        // recipe B on page 2, and a photo only on page 2, A takes that photo and B gets none.
        for (const document::PageImage& page : document.pages) {
            const bool onPage = std::ranges::any_of(
                part, [&](const document::TextLine& line) { return line.page == page.page; });
            if (!onPage)
                continue;
            if (!photos.contains(page.page)) {
                report(options, Progress::Step::lookingForPhoto);
                photos[page.page] = document::DishPhotoFinder::dishPhoto(page.image, page.textBoxes,
                                                                         classifierOf(options));
            }
            // std::exchange empties the entry but keeps its key, so a later recipe on the same
            // page neither reuses the photo nor reruns the finder.
            if (std::optional<std::string>& photo = photos[page.page]) {
                read.draft.imageData = std::exchange(photo, std::nullopt);
                break;
            }
        }
        recipes.drafts.push_back(std::move(read.draft));
    }
    return recipes;
}

} // namespace

Result draft(std::string_view data, const platform::UTType& type, const Options& options) {
    return draftOf(document::DocumentTextReader::read(data, type, readerProgress(options)),
                   options);
}

Result draft(std::span<const document::DocumentFile> files, const Options& options) {
    return draftOf(document::DocumentTextReader::read(files, readerProgress(options)), options);
}

Recipes recipes(std::span<const document::DocumentFile> files, const Options& options) {
    return recipesOf(document::DocumentTextReader::read(files, readerProgress(options)), options);
}

} // namespace DocumentRecipeImporter

} // namespace cuvo::structuring
