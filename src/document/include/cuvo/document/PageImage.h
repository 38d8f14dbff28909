#pragma once

#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/Rect.h"

#include <vector>

namespace cuvo::document {

// A page as a bitmap, with the normalised rectangles of the text found on it, in the order found.
struct PageImage {
    platform::Bitmap image;
    std::vector<platform::Rect> textBoxes;
    int page = 0; // the page of the document it shows, from 0, as TextLine::page counts
};

} // namespace cuvo::document
