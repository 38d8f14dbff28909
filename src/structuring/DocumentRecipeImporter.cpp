#include "structuring/DocumentRecipeImporter.h"

#include "document/DishPhotoFinder.h"
#include "document/DocumentTextReader.h"
#include "model/RecipeImportError.h"
#include "structuring/RecipeStructurer.h"
#include "structuring/RecipeTextParser.h"

#include <string>

namespace DocumentRecipeImporter {

const std::vector<UTType>& supportedTypes() {
    static const std::vector<UTType> types{UTType::pdf, UTType::image};
    return types;
}

RecipeDraft draft(std::string_view data, const UTType& type, const Options& options) {
    auto report = [&](const std::string& step) {
        if (options.progress)
            options.progress(step);
    };

    DocumentTextReader::ProgressHandler readerProgress;
    if (options.progress)
        readerProgress = [&](const DocumentTextReader::Progress& at) {
            report("Reading page " + std::to_string(at.page) + " of " +
                   std::to_string(at.pageCount) +
                   (at.recognizingText ? ", recognising text…" : "…"));
        };
    DocumentTextReader::Result document = DocumentTextReader::read(data, type, readerProgress);
    if (document.lines.empty())
        throw RecipeImportError::noTextFound();

    RecipeDraft result = RecipeTextParser::parse(document.lines);

    if ((result.ingredients.empty() || result.steps.empty()) && options.languageModel) {
        report("Asking the language model…");
        if (std::optional<RecipeDraft> structured =
                RecipeStructurer::structure(document.lines, options.languageModel.get()))
            result = result.merged(*structured);
    }

    if (result.title.empty())
        result.title = defaultTitle;

    const ImageClassifier& classifier =
        options.classifier ? *options.classifier : systemImageClassifier();
    for (const PageImage& page : document.pages) {
        if (result.imageData)
            break;
        report("Looking for the dish photo…");
        result.imageData = DishPhotoFinder::dishPhoto(page.image, page.textBoxes, classifier);
    }
    return result;
}

} // namespace DocumentRecipeImporter
