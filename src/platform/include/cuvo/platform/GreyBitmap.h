#pragma once

// A plain 8-bit grey bitmap, one byte a pixel from 0 (black) to 255 (white), rows top to bottom:
// what text recognition reads, and what the operations on grey pictures take and give.

#include <cstdint>
#include <vector>

namespace cuvo::platform {

struct GreyBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height bytes

    bool isEmpty() const { return width <= 0 || height <= 0; }
};

} // namespace cuvo::platform
