#include "cuvo/structuring/DocumentRecipeImporter.h"

#include "cuvo/document/DishPhotoFinder.h"
#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/structuring/RecipeStructurer.h"
#include "cuvo/structuring/RecipeTextParser.h"

#include <string>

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
    return [&options](const document::DocumentTextReader::Progress& at) {
        report(options, Progress::Step::reading, at);
    };
}

// The draft of a document that has been read: its lines structured, its photo found.
Result draftOf(const document::DocumentTextReader::Result& document, const Options& options) {
    if (document.lines.empty())
        throw model::RecipeImportError::noTextFound();

    Result outcome{RecipeTextParser::parse(document.lines), std::nullopt};
    model::RecipeDraft& result = outcome.draft;

    if ((result.ingredients.empty() || result.steps.empty()) && options.languageModel) {
        report(options, Progress::Step::askingLanguageModel);
        RecipeStructurer::Outcome structured =
            RecipeStructurer::structure(document.lines, options.languageModel.get());
        if (structured.draft)
            result = result.merged(*structured.draft);
        outcome.languageModelFailure = std::move(structured.failure);
    }

    if (result.title.empty())
        result.title = defaultTitle;

    const platform::ImageClassifier& classifier =
        options.classifier ? *options.classifier : platform::systemImageClassifier();
    for (const document::PageImage& page : document.pages) {
        if (result.imageData)
            break;
        report(options, Progress::Step::lookingForPhoto);
        result.imageData =
            document::DishPhotoFinder::dishPhoto(page.image, page.textBoxes, classifier);
    }
    return outcome;
}

} // namespace

Result draft(std::string_view data, const platform::UTType& type, const Options& options) {
    return draftOf(document::DocumentTextReader::read(data, type, readerProgress(options)),
                   options);
}

Result draft(std::span<const document::DocumentFile> files, const Options& options) {
    return draftOf(document::DocumentTextReader::read(files, readerProgress(options)), options);
}

} // namespace DocumentRecipeImporter

} // namespace cuvo::structuring
