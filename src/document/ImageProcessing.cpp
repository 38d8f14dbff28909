#include "document/ImageProcessing.h"

#include "platform/ImageCodec.h"

#include <algorithm>

namespace ImageProcessing {

std::optional<Bitmap> image(std::string_view data, int maxPixelSize) {
    return ImageCodec::decode(data, maxPixelSize);
}

std::optional<std::string> jpegData(const Bitmap& image, std::optional<int> maxPixelSize) {
    const int longerSide = std::max(image.width, image.height);
    if (!maxPixelSize || *maxPixelSize >= longerSide)
        return ImageCodec::encodeJPEG(image, jpegQuality);
    // The scaled size is truncated, never rounded: 3000 × 1000 at 1600 is 1600 × 533. A side
    // that truncates to nothing leaves no bitmap to draw into.
    const double scale = static_cast<double>(*maxPixelSize) / longerSide;
    const int width = static_cast<int>(scale * image.width);
    const int height = static_cast<int>(scale * image.height);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    std::optional<Bitmap> scaled =
        ImageCodec::resize(image, width, height, ImageCodec::Kernel::highQuality);
    if (!scaled)
        return std::nullopt;
    return ImageCodec::encodeJPEG(*scaled, jpegQuality);
}

} // namespace ImageProcessing
