/*
 * Adapts the Importer interface to the system's engines. Document reads go to
 * structuring::DocumentRecipeImporter, page parsing and downloads go to web::RecipeImporter, and
 * photos go to web::RecipeImageLoader. The Options are fixed at construction, and documentOptions
 * copies the language model and progress callback into each document read. Both document paths
 * pass the read's languageModelFailure through noticeOf, which first tells the optional observer
 * and then turns the reason into the single notice sentence.
 */
#include "cuvo/import/StandardImporter.h"

#include "cuvo/web/RecipeImageLoader.h"

#include <string_view>
#include <utility>

namespace cuvo::import {

StandardImporter::Options
StandardImporter::optionsNaming(std::optional<std::string> languageModelURL,
                                std::optional<std::string> modelName) {
    Options options;
    options.languageModel =
        platform::namedLanguageModel(std::move(languageModelURL), std::move(modelName));
    return options;
}

StandardImporter::StandardImporter(Options options) : options_(std::move(options)) {}

std::string StandardImporter::languageModelNotice(const std::string& reason) {
    std::string_view why = reason;
    // The reason is one sentence, so its final period is dropped to let it sit inside the
    // parentheses: "Timed out." becomes "(Timed out)". Only one trailing period is removed.
    if (why.ends_with('.'))
        why.remove_suffix(1);
    return "The language model couldn’t be used (" + std::string(why) +
           "), so the recipe was read by the rules alone.";
}

std::vector<platform::UTType> StandardImporter::supportedTypes() const {
    return structuring::DocumentRecipeImporter::supportedTypes();
}

structuring::DocumentRecipeImporter::Options StandardImporter::documentOptions() const {
    structuring::DocumentRecipeImporter::Options options;
    options.languageModel = options_.languageModel;
    options.progress = options_.documentProgress;
    return options;
}

std::optional<std::string> StandardImporter::noticeOf(
    const std::optional<structuring::RecipeStructurer::Failure>& failure) const {
    if (!failure)
        return std::nullopt;
    // The observer is optional: an empty function is skipped, and the notice is returned either
    // way.
    if (options_.languageModelFailure)
        options_.languageModelFailure(*failure);
    return languageModelNotice(failure->reason);
}

ImportedDraft StandardImporter::documentDraft(std::span<const document::DocumentFile> files) {
    structuring::DocumentRecipeImporter::Result read =
        structuring::DocumentRecipeImporter::draft(files, documentOptions());
    return ImportedDraft{std::move(read.draft), noticeOf(read.languageModelFailure)};
}

std::vector<ImportedDraft>
StandardImporter::documentDrafts(std::span<const document::DocumentFile> files) {
    structuring::DocumentRecipeImporter::Recipes read =
        structuring::DocumentRecipeImporter::recipes(files, documentOptions());
    // One failure covers the whole document read, so every draft split from it carries the same
    // notice.
    const std::optional<std::string> notice = noticeOf(read.languageModelFailure);
    std::vector<ImportedDraft> result;
    for (model::RecipeDraft& draft : read.drafts)
        result.push_back(ImportedDraft{std::move(draft), notice});
    return result;
}

model::RecipeDraft StandardImporter::parse(std::string_view html, const platform::Url& pageURL) {
    return web::RecipeImporter::parse(html, pageURL);
}

void StandardImporter::loadImage(model::RecipeDraft& draft) {
    web::RecipeImageLoader::loadImage(draft);
}

model::RecipeDraft StandardImporter::fetchDraft(const platform::Url& address, Reach reach) {
    web::RecipeImporter::FetchOptions options;
    // Only Reach::publicAddresses refuses the local network; anyAddress sets the flag false.
    options.refuseLocalNetwork = reach == Reach::publicAddresses;
    options.progress = options_.fetchProgress;
    return web::RecipeImporter::fetchDraft(address, options);
}

} // namespace cuvo::import
