// Importing a recipe from the page's address: download and parse, render when that gives no
// complete recipe, keep the better draft, load its photo.

#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/Http.h"
#include "cuvo/platform/Text.h"
#include "cuvo/web/RecipeImageLoader.h"
#include "cuvo/web/RecipeImporter.h"
#include "cuvo/web/WebPageLoader.h"

#include <exception>

namespace cuvo::web {

namespace RecipeImporter {

namespace {

// The page is asked for as a desktop browser would ask for it: some sites refuse other clients.
constexpr const char* pageUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/18.0 Safari/605.1.15";
constexpr const char* pageAccept = "text/html,application/xhtml+xml";

// One request and one parse. Transport errors propagate unchanged.
model::RecipeDraft download(const platform::Url& address, double timeoutSeconds) {
    const platform::Http::Response response = platform::Http::get(
        address, {{"User-Agent", pageUserAgent}, {"Accept", pageAccept}}, timeoutSeconds);
    if (response.status < 200 || response.status > 299)
        throw model::RecipeImportError::badResponse(response.status);
    // The declared character set is not consulted: pages are read as UTF-8.
    return parse(platform::Text::fromBytes(response.body), response.url);
}

void tell(const FetchOptions& options, FetchStep step) {
    if (options.progress)
        options.progress(step);
}

model::RecipeDraft withPhoto(model::RecipeDraft draft, const FetchOptions& options) {
    if (draft.imageURL && !draft.imageData)
        tell(options, FetchStep::loadingPhoto);
    RecipeImageLoader::loadImage(draft, options.photoTimeoutSeconds);
    platform::Cancellation::throwIfRequested();
    return draft;
}

} // namespace

model::RecipeDraft fetchDraft(const platform::Url& address, const FetchOptions& options) {
    std::optional<model::RecipeDraft> best;
    std::exception_ptr downloadError;

    tell(options, FetchStep::downloading);
    try {
        best = download(address, options.downloadTimeoutSeconds);
    } catch (...) {
        downloadError = std::current_exception();
    }
    platform::Cancellation::throwIfRequested();
    if (best && best->isComplete())
        return withPhoto(std::move(*best), options);

    // Scripts may build the recipe: render the requested address (not where the download ended).
    tell(options, FetchStep::rendering);
    try {
        const WebPageLoader::RenderedPage page =
            WebPageLoader::html(address, options.renderTimeout);
        model::RecipeDraft rendered = parse(page.html, page.url);
        // An incomplete rendering never replaces a downloaded draft; drafts are not merged.
        if (rendered.isComplete() || !best)
            best = std::move(rendered);
    } catch (const platform::Cancellation::Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // The rendering is only a second chance: its failures are not reported.
    }
    platform::Cancellation::throwIfRequested();
    if (best)
        return withPhoto(std::move(*best), options);
    if (!downloadError)
        throw model::RecipeImportError::noRecipeFound();
    std::rethrow_exception(downloadError);
}

} // namespace RecipeImporter

} // namespace cuvo::web
