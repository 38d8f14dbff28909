#include "cuvo/platform/Bitmap.h"

#include <algorithm>

namespace cuvo::platform {

Bitmap Bitmap::turned(int quarterTurns) const {
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    if (quarterTurns == 0 || isEmpty())
        return *this;
    const bool sideways = quarterTurns % 2 == 1;
    Bitmap result{sideways ? height : width, sideways ? width : height, {}};
    result.pixels.resize(pixels.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int tx = x, ty = y;
            switch (quarterTurns) {
            case 1:
                tx = height - 1 - y, ty = x;
                break;
            case 2:
                tx = width - 1 - x, ty = height - 1 - y;
                break;
            default:
                tx = y, ty = width - 1 - x;
                break;
            }
            std::copy_n(&pixels[offset(x, y)], 4, &result.pixels[result.offset(tx, ty)]);
        }
    return result;
}

} // namespace cuvo::platform
