#pragma once

// A rectangle of whole pixels of a bitmap, origin top-left, y down.

#include <algorithm>

namespace cuvo::platform {

struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    PixelBox united(const PixelBox& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    PixelBox shifted(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }

    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

} // namespace cuvo::platform
