#pragma once

// Image decoding, JPEG encoding, resizing and cropping over libvips. Every bitmap that goes in or
// comes out is our own `Bitmap` (sRGB, 8-bit RGBA, alpha not premultiplied).

#include "cuvo/platform/Bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cuvo::platform {

namespace ImageCodec {

// Images that declare more pixels than this are refused before any pixel is decoded: a small
// file can declare a huge image and exhaust memory.
inline constexpr std::int64_t maximumPixelCount = 100'000'000;

enum class Kernel {
    highQuality, // for pictures that people look at (Lanczos 3)
    linear,      // quick, smooth enough for page analysis
};

struct Size {
    int width = 0;
    int height = 0;
};

// The picture formats read: JPEG, PNG, GIF, WebP, TIFF, HEIC/AVIF and JPEG XL where libvips
// has them, and BMP. Documents that libvips could also render (PDF, SVG, …) are not pictures.

// The stored size of the file's first image, read from its header only (before any orientation
// tag is applied). Nothing when the bytes are not a picture that the decoder reads.
std::optional<Size> headerSize(std::string_view data);

// The file's first image, turned upright by its orientation tag, with its longer side at most
// `maxPixelSize` (never enlarged), decoded at that reduced size directly where the format allows.
// Nothing when the bytes do not decode, when `maxPixelSize` < 1, or when the image declares more
// than `maximumPixelCount` pixels.
std::optional<Bitmap> decode(std::string_view data, int maxPixelSize);

// JPEG file bytes at `quality` (0 to 1). The JPEG format has no alpha: the writer puts
// translucent pixels on a white background. Nothing for an empty bitmap or when writing fails.
std::optional<std::string> encodeJPEG(const Bitmap& image, double quality);

// PNG file bytes, alpha kept. Nothing for an empty bitmap or when writing fails.
std::optional<std::string> encodePNG(const Bitmap& image);

// The bitmap scaled to exactly `width` × `height` with the given kernel (translucent pixels are
// scaled premultiplied, so that they do not darken their neighbours). Nothing for an empty
// bitmap or target size.
std::optional<Bitmap> resize(const Bitmap& image, int width, int height, Kernel kernel);

// The part of the bitmap inside the pixel rectangle (x, y, width, height), clipped to the
// bitmap. Nothing when nothing of the rectangle lies inside.
std::optional<Bitmap> crop(const Bitmap& image, int x, int y, int width, int height);

} // namespace ImageCodec

} // namespace cuvo::platform
