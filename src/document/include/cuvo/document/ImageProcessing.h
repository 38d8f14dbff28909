#pragma once

// Decoding image bytes into a bitmap no larger than needed, and JPEG encoding at quality 0.85.

#include "cuvo/platform/Bitmap.h"

#include <optional>
#include <string>
#include <string_view>

namespace cuvo::document {

namespace ImageProcessing {

inline constexpr double jpegQuality = 0.85;

// The first image of the file, turned upright by its orientation tag, its longer side at most
// `maxPixelSize` pixels (never enlarged). Nothing when the bytes do not decode.
std::optional<platform::Bitmap> image(std::string_view data, int maxPixelSize);

// JPEG bytes of the bitmap, first shrunk so that its longer side is at most `maxPixelSize` when
// that is given and smaller than the longer side. Nothing when encoding fails.
std::optional<std::string> jpegData(const platform::Bitmap& image, std::optional<int> maxPixelSize);

// The picture decoded at most `maxPixelSize` on its longer side and encoded again as JPEG;
// nothing when it does not decode or encode.
std::optional<std::string> reencodedJpeg(std::string_view picture, int maxPixelSize);

} // namespace ImageProcessing

} // namespace cuvo::document
