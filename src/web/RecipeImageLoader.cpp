#include "cuvo/web/RecipeImageLoader.h"

#include "cuvo/document/ImageProcessing.h"
#include "cuvo/platform/Http.h"

namespace cuvo::web::RecipeImageLoader {

void loadImage(model::RecipeDraft& draft, double timeoutSeconds) {
    Options options;
    options.timeoutSeconds = timeoutSeconds;
    loadImage(draft, options);
}

void loadImage(model::RecipeDraft& draft, const Options& options) {
    if (draft.imageData || !draft.imageURL)
        return;
    // The page goes along as the referring page: many sites serve their photos only to it.
    // No other header field is set.
    platform::Http::Headers headers;
    if (draft.sourceURL)
        headers.emplace_back("Referer", draft.sourceURL->absoluteString());
    std::string body;
    try {
        platform::Http::GetOptions transfer;
        transfer.refuseLocalNetwork = options.refuseLocalNetwork;
        transfer.localNetworkRule = options.localNetworkRule;
        body = platform::Http::get(*draft.imageURL, headers, options.timeoutSeconds, transfer).body;
    } catch (const std::exception&) {
        return; // the draft simply stays without a photo
    }
    // Status and content type are not judged: whatever came is kept, re-encoded when it is an
    // image, as it is when it is not.
    if (std::optional<platform::Bitmap> photo =
            document::ImageProcessing::image(body, recipePhotoMaxPixelSize))
        if (std::optional<std::string> jpeg =
                document::ImageProcessing::jpegData(*photo, std::nullopt)) {
            draft.imageData = std::move(*jpeg);
            return;
        }
    draft.imageData = std::move(body);
}

} // namespace cuvo::web::RecipeImageLoader
