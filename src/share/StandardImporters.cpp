#include "platform/LanguageModel.h"
#include "share/ShareImportModel.h"
#include "structuring/DocumentRecipeImporter.h"
#include "web/RecipeImporter.h"

#include <memory>

// The system's own importers. They run on the import's worker thread, where the model installs
// its cancellation flag: transfers, rendering and recognition give up once the sheet closes.
ShareImportModel::Importers
ShareImportModel::Importers::standard(std::optional<std::string> languageModelURL,
                                      std::optional<std::string> modelName) {
    auto options = std::make_shared<DocumentRecipeImporter::Options>();
    if (languageModelURL || modelName)
        options->languageModel =
            namedLanguageModel(std::move(languageModelURL), std::move(modelName));

    Importers importers;
    importers.supportedTypes = [] { return DocumentRecipeImporter::supportedTypes(); };
    importers.documentDraft = [options](const std::string& data, const UTType& type) {
        return DocumentRecipeImporter::draft(data, type, *options);
    };
    importers.parse = [](const std::string& html, const Url& pageURL) {
        return RecipeImporter::parse(html, pageURL);
    };
    importers.loadImage = [](RecipeDraft& draft) { draft.loadImage(); };
    importers.fetchDraft = [](const Url& address) { return RecipeImporter::fetchDraft(address); };
    return importers;
}
