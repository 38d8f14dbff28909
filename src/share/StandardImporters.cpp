#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/platform/LanguageModel.h"
#include "cuvo/share/ShareImportModel.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"
#include "cuvo/web/RecipeImageLoader.h"
#include "cuvo/web/RecipeImporter.h"

#include <memory>
#include <vector>

namespace cuvo::share {

// The system's own importers. They run on the import's worker thread, where the model installs
// its cancellation flag: transfers, rendering and recognition give up once the sheet closes.
ShareImportModel::Importers
ShareImportModel::Importers::standard(std::optional<std::string> languageModelURL,
                                      std::optional<std::string> modelName) {
    auto options = std::make_shared<structuring::DocumentRecipeImporter::Options>();
    if (languageModelURL || modelName)
        options->languageModel =
            platform::namedLanguageModel(std::move(languageModelURL), std::move(modelName));

    Importers importers;
    importers.supportedTypes = [] { return structuring::DocumentRecipeImporter::supportedTypes(); };
    importers.documentDraft = [options](const std::vector<DocumentFile>& files) {
        std::vector<document::DocumentTextReader::File> pages;
        for (const DocumentFile& file : files)
            pages.push_back({file.data, file.type, file.name});
        structuring::DocumentRecipeImporter::Result read =
            structuring::DocumentRecipeImporter::draft(pages, *options);
        DocumentDraft result{std::move(read.draft), std::nullopt};
        if (read.languageModelFailure)
            result.notice = languageModelNotice(read.languageModelFailure->reason);
        return result;
    };
    importers.parse = [](const std::string& html, const platform::Url& pageURL) {
        return web::RecipeImporter::parse(html, pageURL);
    };
    importers.loadImage = [](model::RecipeDraft& draft) {
        web::RecipeImageLoader::loadImage(draft);
    };
    importers.fetchDraft = [](const platform::Url& address) {
        return web::RecipeImporter::fetchDraft(address);
    };
    return importers;
}

} // namespace cuvo::share
