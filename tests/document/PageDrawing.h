/*
 * Draws RGBA test pages in memory: paper makes an opaque bitmap of one colour, and fill, texture
 * and textLine paint rectangles onto it through setPixel. texture is seeded, so the same arguments
 * give the same picture each time, and normalised turns a pixel rectangle into fractions of the
 * bitmap's size for comparing with normalised results.
 */
#pragma once

// Small page drawings for the photo tests: paper, photo-like texture, text-like stripes.

#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/Rect.h"

#include <cstdint>
#include <random>

namespace page_drawing {

struct Colour {
    std::uint8_t r = 255, g = 255, b = 255;
};

inline cuvo::platform::Bitmap paper(int width, int height, Colour colour = {}) {
    cuvo::platform::Bitmap bitmap{
        width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    // Each pixel is four bytes in the order red, green, blue, alpha, and every pixel is made
    // opaque.
    for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        bitmap.pixels[i] = colour.r;
        bitmap.pixels[i + 1] = colour.g;
        bitmap.pixels[i + 2] = colour.b;
        bitmap.pixels[i + 3] = 255;
    }
    return bitmap;
}

inline void setPixel(cuvo::platform::Bitmap& bitmap, int x, int y, Colour c) {
    // Points off the bitmap are dropped, so fill, texture and textLine can take rectangles that
    // run past the edges.
    if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height)
        return;
    std::size_t o = bitmap.offset(x, y);
    bitmap.pixels[o] = c.r;
    bitmap.pixels[o + 1] = c.g;
    bitmap.pixels[o + 2] = c.b;
    bitmap.pixels[o + 3] = 255;
}

inline void fill(cuvo::platform::Bitmap& bitmap, int x0, int y0, int width, int height, Colour c) {
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            setPixel(bitmap, x, y, c);
}

// Photo-like texture: tiles of `tile` pixels with random brightness around `tint`.
inline void texture(cuvo::platform::Bitmap& bitmap, int x0, int y0, int width, int height,
                    Colour tint = {150, 110, 70}, int tile = 4, unsigned seed = 7) {
    std::mt19937 random(seed);
    // One offset per tile is added to all three channels, so tiles vary in brightness around the
    // tint: with the default tint, −60 gives 90, 50, 10 and +60 gives 210, 170, 130.
    std::uniform_int_distribution<int> shade(-60, 60);
    for (int ty = y0; ty < y0 + height; ty += tile)
        for (int tx = x0; tx < x0 + width; tx += tile) {
            int d = shade(random);
            auto channel = [&](int v) {
                return static_cast<std::uint8_t>(std::clamp(v + d, 0, 255));
            };
            Colour c{channel(tint.r), channel(tint.g), channel(tint.b)};
            // Edge tiles are cut to the area: a width of 10 with tiles of 4 gives tiles 4, 4 and 2
            // wide.
            fill(bitmap, tx, ty, std::min(tile, x0 + width - tx), std::min(tile, y0 + height - ty),
                 c);
        }
}

// A line of dark "text": thin vertical strokes on the paper.
inline void textLine(cuvo::platform::Bitmap& bitmap, int x0, int y0, int width, int height) {
    // Two dark columns then three paper columns repeat from x0, so strokes sit at offsets 0, 1, 5,
    // 6 and so on.
    for (int x = x0; x < x0 + width; ++x)
        if ((x - x0) % 5 < 2)
            fill(bitmap, x, y0, 1, height, {20, 20, 20});
}

// A pixel rectangle as a normalised rectangle of the bitmap.
inline cuvo::platform::Rect normalised(const cuvo::platform::Bitmap& bitmap, int x, int y,
                                       int width, int height) {
    // Example: x of 100 on a 1000-pixel-wide bitmap gives 0.1.
    return {static_cast<double>(x) / bitmap.width, static_cast<double>(y) / bitmap.height,
            static_cast<double>(width) / bitmap.width, static_cast<double>(height) / bitmap.height};
}

} // namespace page_drawing
