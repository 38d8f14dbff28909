#pragma once

// Small images that tests make on the spot.

#include "cuvo/platform/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace testing_support {

// A bitmap filled with one colour.
cuvo::platform::Bitmap solidBitmap(int width, int height, std::uint8_t red, std::uint8_t green,
                                   std::uint8_t blue, std::uint8_t alpha = 255);

// A bitmap whose left half is black and right half white: shows which way it was turned.
cuvo::platform::Bitmap splitBitmap(int width, int height);

// Something like a photo: smooth colour gradients with fine grain, so that it compresses as
// photos do.
cuvo::platform::Bitmap photoBitmap(int width, int height);

// JPEG / PNG file bytes of a bitmap.
std::string jpegFile(const cuvo::platform::Bitmap& bitmap);
std::string pngFile(const cuvo::platform::Bitmap& bitmap);

// The JPEG with an Exif orientation tag (1 to 8) inserted after its start marker.
std::string withOrientation(const std::string& jpeg, int orientation);

// PNG bytes of the first page of `pdf` drawn at `pixelsPerPoint`: a screenshot or a photo of a
// printed page, whose text only text recognition reads.
std::string pagePicture(const std::string& pdf, double pixelsPerPoint = 2);

// A well-formed PNG that declares `width` × `height` pixels but carries almost no data.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height);

// A square opaque bitmap whose JPEG at the system's quality (ImageProcessing::jpegData without a
// limit) is exactly `jpegBytes` long: noise laid pixel by pixel over grey until the size fits.
// Nothing if no such bitmap of that side is found.
std::optional<cuvo::platform::Bitmap> bitmapWithJPEGSize(int side, std::size_t jpegBytes);

} // namespace testing_support
