#include "document/ImageProcessing.h"
#include "model/RecipeDraft.h"
#include "platform/Http.h"

namespace {

// The longer side of a downloaded recipe photo.
constexpr int recipePhotoMaxPixelSize = 1600;

} // namespace

void RecipeDraft::loadImage(double timeoutSeconds) {
    if (imageData || !imageURL)
        return;
    // The page goes along as the referring page: many sites serve their photos only to it.
    // No other header field is set.
    Http::Headers headers;
    if (sourceURL)
        headers.emplace_back("Referer", sourceURL->absoluteString());
    std::string body;
    try {
        body = Http::get(*imageURL, headers, timeoutSeconds).body;
    } catch (const std::exception&) {
        return; // the draft simply stays without a photo
    }
    // Status and content type are not judged: whatever came is kept, re-encoded when it is an
    // image, as it is when it is not.
    if (std::optional<Bitmap> photo = ImageProcessing::image(body, recipePhotoMaxPixelSize))
        if (std::optional<std::string> jpeg = ImageProcessing::jpegData(*photo, std::nullopt)) {
            imageData = std::move(*jpeg);
            return;
        }
    imageData = std::move(body);
}
