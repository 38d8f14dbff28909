#pragma once

// A plain 8-bit RGBA bitmap in sRGB, rows top to bottom, alpha not premultiplied. The rest of the
// system does its pixel work on this; the image engines convert to and from it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cuvo::platform {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes: R, G, B, A

    bool isEmpty() const { return width <= 0 || height <= 0; }
    std::size_t offset(int x, int y) const { return (static_cast<std::size_t>(y) * width + x) * 4; }

    // Turned clockwise by `quarterTurns` right angles.
    Bitmap turned(int quarterTurns) const;

    friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

} // namespace cuvo::platform
