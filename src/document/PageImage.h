#pragma once

#include "platform/Bitmap.h"
#include "platform/Rect.h"

#include <vector>

// A page as a bitmap, with the normalised rectangles of the text found on it, in the order found.
struct PageImage {
    Bitmap image;
    std::vector<Rect> textBoxes;
};
