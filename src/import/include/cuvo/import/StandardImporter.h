#pragma once

// The system's own importer: the document importer (text, rules, the language model the user
// named), the page reader, the photo loader and the downloader.

#include "cuvo/import/Importer.h"
#include "cuvo/platform/LanguageModel.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"
#include "cuvo/web/RecipeImporter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace cuvo::import {

class StandardImporter : public Importer {
public:
    struct Options {
        // The language model asked when the rules leave gaps; none when null.
        std::shared_ptr<const platform::LanguageModel> languageModel;
        // Told what each importer is doing, for a command line's progress; may be empty.
        std::function<void(const structuring::DocumentRecipeImporter::Progress&)> documentProgress;
        std::function<void(web::RecipeImporter::FetchStep)> fetchProgress;
        // Told why the named language model could not be used, beside the rules' draft.
        std::function<void(const structuring::RecipeStructurer::Failure&)> languageModelFailure;
    };

    // The importer with the language model the user named: `languageModelURL` and `modelName`
    // when given, else those the environment names.
    static Options optionsNaming(std::optional<std::string> languageModelURL = std::nullopt,
                                 std::optional<std::string> modelName = std::nullopt);

    explicit StandardImporter(Options options = optionsNaming());

    std::vector<platform::UTType> supportedTypes() const override;
    ImportedDraft documentDraft(std::span<const document::DocumentFile> files) override;
    std::vector<ImportedDraft>
    documentDrafts(std::span<const document::DocumentFile> files) override;
    model::RecipeDraft parse(std::string_view html, const platform::Url& pageURL) override;
    void loadImage(model::RecipeDraft& draft) override;
    model::RecipeDraft fetchDraft(const platform::Url& address, Reach reach) override;

    // Shown with a draft that the rules alone read because the language model the user named
    // could not be used; `reason` says why, in one sentence.
    static std::string languageModelNotice(const std::string& reason);

private:
    structuring::DocumentRecipeImporter::Options documentOptions() const;
    // The notice of a read whose language model failed, after telling the options' observer.
    std::optional<std::string>
    noticeOf(const std::optional<structuring::RecipeStructurer::Failure>& failure) const;

    Options options_;
};

} // namespace cuvo::import
