/*
 * Thin wrappers over the platform image codec. They decode picture data under a size limit and
 * encode a bitmap as JPEG at the fixed jpegQuality, shrinking it first when its longer side
 * exceeds an optional limit. A third function re-encodes any decodable picture as JPEG by chaining
 * the other two.
 */
#include "cuvo/document/ImageProcessing.h"

#include "cuvo/platform/ImageCodec.h"

#include <algorithm>

namespace cuvo::document {

namespace ImageProcessing {

std::optional<platform::Bitmap> image(std::string_view data, int maxPixelSize) {
    return platform::ImageCodec::decode(data, maxPixelSize);
}

std::optional<std::string> jpegData(const platform::Bitmap& image,
                                    std::optional<int> maxPixelSize) {
    const int longerSide = std::max(image.width, image.height);
    // With no limit, or with one the image already fits, the image is encoded at full size and no
    // resize is done.
    if (!maxPixelSize || *maxPixelSize >= longerSide)
        return platform::ImageCodec::encodeJPEG(image, jpegQuality);
    // The scaled size is truncated, never rounded: 3000 × 1000 at 1600 is 1600 × 533. A side
    // that truncates to nothing leaves no bitmap to draw into.
    const double scale = static_cast<double>(*maxPixelSize) / longerSide;
    const int width = static_cast<int>(scale * image.width);
    const int height = static_cast<int>(scale * image.height);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    std::optional<platform::Bitmap> scaled = platform::ImageCodec::resize(
        image, width, height, platform::ImageCodec::Kernel::highQuality);
    if (!scaled)
        return std::nullopt;
    return platform::ImageCodec::encodeJPEG(*scaled, jpegQuality);
}

std::optional<std::string> reencodedJpeg(std::string_view picture, int maxPixelSize) {
    std::optional<platform::Bitmap> decoded = image(picture, maxPixelSize);
    if (!decoded)
        return std::nullopt;
    // The size limit goes to the decoder only; the decoded bitmap is then encoded as it comes,
    // with no second limit.
    return jpegData(*decoded, std::nullopt);
}

} // namespace ImageProcessing

} // namespace cuvo::document
