#pragma once

// Operations on grey pictures over Leptonica, the image library that the text recognition engine
// stands on: scaling, turning, evening the light, and the measures taken on a page before it is
// read. Each gives nothing when the library cannot do it (a picture too large for it, or the
// library missing).

#include "cuvo/platform/GreyBitmap.h"
#include "cuvo/platform/PixelBox.h"

#include <optional>
#include <vector>

namespace cuvo::platform {

namespace GreyImaging {

// Scaled by `factor` both ways by linear interpolation: for enlarging and for slight reductions.
std::optional<GreyBitmap> scaledByInterpolation(const GreyBitmap& image, double factor);
// Scaled by `factor` both ways, each pixel the mean of the area it covers: for real reductions,
// where interpolation would drop thin strokes.
std::optional<GreyBitmap> scaledByAreaMapping(const GreyBitmap& image, double factor);

// Turned by `radians` about its centre, clockwise for positive angles; the picture grows to hold
// its turned corners, and what they leave uncovered is white.
std::optional<GreyBitmap> rotated(const GreyBitmap& image, double radians);

// The light made even: the background brought to one level where it was lit unevenly.
std::optional<GreyBitmap> evenlyLit(const GreyBitmap& image);

struct Skew {
    double degrees = 0;    // the angle that turns the text lines level, as `rotated` takes it
    double confidence = 0; // the library's own measure; higher is surer
};
// The skew of the text lines, judged on the pixels darker than `inkLevel`; nothing when the
// library finds none.
std::optional<Skew> skew(const GreyBitmap& image, int inkLevel);

struct LevelSplit {
    int threshold = 0;   // the level that parts them, as the library gives it
    double darkMean = 0; // the mean level of each side
    double lightMean = 0;
};
// The level that best parts the picture's pixels into a dark and a light side (Otsu's method).
std::optional<LevelSplit> levelSplit(const GreyBitmap& image);

enum class Connectivity {
    sides = 4,   // pixels touching by a side are connected
    corners = 8, // by a side or a corner
};
// The bounding boxes of the connected regions of pixels darker than `level`, in the order the
// library finds them.
std::optional<std::vector<PixelBox>> darkRegions(const GreyBitmap& image, int level,
                                                 Connectivity connectivity);
// The bounding boxes of the connected regions of pixels at least as light as `level`.
std::optional<std::vector<PixelBox>> lightRegions(const GreyBitmap& image, int level,
                                                  Connectivity connectivity);

} // namespace GreyImaging

} // namespace cuvo::platform
