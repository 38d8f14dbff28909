#pragma once

// The working picture of text recognition: 8-bit grey, dark ink on light paper, and the pixel
// work done on it before and after recognition (straightening, cutting into bands, finding marks
// of ink).

#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/GreyBitmap.h"
#include "cuvo/platform/PixelBox.h"

#include <optional>
#include <vector>

namespace cuvo::document {

using PixelBox = platform::PixelBox;

struct GreyImage : platform::GreyBitmap {
    // Grey levels below this are ink.
    static constexpr unsigned char inkLevel = 128;

    // Each pixel laid over white by its alpha, so that transparent parts read as paper.
    static GreyImage of(const platform::Bitmap& image);

    unsigned char at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool isInk(int x, int y) const { return at(x, y) < inkLevel; }

    // Light type on a dark ground (a dark theme): much of the picture is one dark level.
    bool hasDarkGround() const;
    void invert();
    // The paper is lit unevenly, or lies on a table: the paper's level differs across the picture
    // (a photo of a page, not a screenshot).
    bool hasUnevenLight() const;
    // The paper made evenly white where the light on it was not.
    void evenLight();

    // The sheet of paper in a photo of a page lying on something darker: the bounding box of the
    // largest bright region, when it stands out and leaves out a good part of the picture.
    std::optional<PixelBox> paperBox() const;

    // The angle in degrees that `rotated` takes to make the text lines level (positive: they rise
    // to the right), when it can be told with confidence.
    std::optional<double> skewDegrees() const;
    // Turned by `degrees` clockwise about the centre, grown to hold the turned corners; what they
    // leave uncovered is paper.
    GreyImage rotated(double degrees) const;
    // Scaled by `factor` (grey interpolation); nullopt when the engine cannot.
    std::optional<GreyImage> scaled(double factor) const;

    // A copy of rows [top, bottom).
    GreyImage rows(int top, int bottom) const;
    // A copy of `box`, clipped to the picture, with `border` pixels of paper around it.
    GreyImage cropped(PixelBox box, int border = 0) const;

    // A copy of `box` holding only its largest mark of ink: parts of neighbouring marks that
    // reach into the box (the slash of a fraction) become paper.
    GreyImage isolatedMark(PixelBox box, unsigned char level = inkLevel) const;

    PixelBox clipped(PixelBox box) const;
    // The share of `box` that is ink.
    double inkShare(PixelBox box) const;
    // The bounding boxes of the 8-connected marks of ink inside `area`, left to right.
    std::vector<PixelBox> inkMarks(PixelBox area, unsigned char level = inkLevel) const;
    // A stricter ink level for the marks in `box`: blur joins small marks (the digits and the
    // slash of a fraction) at mid-grey, while their cores stay apart.
    unsigned char coreInkLevel(PixelBox box) const;
    // The median height of the marks of ink that are the size of letters, which tells the size of
    // the type; nullopt when there are too few.
    std::optional<int> typicalMarkHeight() const;
    // Where to cut the picture into `count` bands of about equal height across rows without
    // ink, so that no line of text is cut; fewer cuts where no such row is near.
    std::vector<int> bandCuts(int count) const;
};

} // namespace cuvo::document
