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
    static const std::vector<platform::UTType> types{platform::UTType::pdf,
                                                     platform::UTType::image};
    return types;
}

model::RecipeDraft draft(std::string_view data, const platform::UTType& type,
                         const Options& options) {
    auto report = [&](Progress::Step step, document::DocumentTextReader::Progress reading = {}) {
        if (options.progress)
            options.progress(Progress{step, reading});
    };

    document::DocumentTextReader::ProgressHandler readerProgress;
    if (options.progress)
        readerProgress = [&](const document::DocumentTextReader::Progress& at) {
            report(Progress::Step::reading, at);
        };
    document::DocumentTextReader::Result document =
        document::DocumentTextReader::read(data, type, readerProgress);
    if (document.lines.empty())
        throw model::RecipeImportError::noTextFound();

    model::RecipeDraft result = RecipeTextParser::parse(document.lines);

    if ((result.ingredients.empty() || result.steps.empty()) && options.languageModel) {
        report(Progress::Step::askingLanguageModel);
        if (std::optional<model::RecipeDraft> structured =
                RecipeStructurer::structure(document.lines, options.languageModel.get()))
            result = result.merged(*structured);
    }

    if (result.title.empty())
        result.title = defaultTitle;

    const platform::ImageClassifier& classifier =
        options.classifier ? *options.classifier : platform::systemImageClassifier();
    for (const document::PageImage& page : document.pages) {
        if (result.imageData)
            break;
        report(Progress::Step::lookingForPhoto);
        result.imageData =
            document::DishPhotoFinder::dishPhoto(page.image, page.textBoxes, classifier);
    }
    return result;
}

} // namespace DocumentRecipeImporter

} // namespace cuvo::structuring
