#pragma once

// A rectangle of doubles, origin top-left, y growing downward. In the document subsystem the
// coordinates are fractions of the page (the whole page is 0, 0, 1, 1).

#include <algorithm>

namespace cuvo::platform {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace cuvo::platform
