#pragma once

// Finding the picture-like areas of a page image, and narrowing a candidate so that it leaves out
// bands of text. The page is shrunk to a coarse grid of cells, 64 across; a cell is picture when
// its pixels vary in brightness or carry strong, varied colour. Cells under text are cleared, the
// map is cleaned by closing and opening, and large, solid groups of picture cells become regions.

#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/Rect.h"

#include <vector>

namespace cuvo::document {

namespace DishPhotoFinder {

// Candidate picture regions in normalised page coordinates, largest (by cell count) first. Empty
// when nothing qualifies or the analysis bitmap cannot be made.
std::vector<platform::Rect> photoRegions(const platform::Bitmap& image,
                                         const std::vector<platform::Rect>& textBoxes);

// `rect` narrowed first across, then along, to its widest band free of text.
platform::Rect trimmingText(const platform::Rect& rect,
                            const std::vector<platform::Rect>& textBoxes);

namespace detail {

inline constexpr int gridColumns = 64;
inline constexpr int minimumGridRows = 8;

// Rows of the analysis grid for an image of this size: 64 × height / width to the nearest
// integer, never fewer than 8.
int gridRows(int width, int height);

struct Component {
    int area = 0;        // cells in the group
    platform::Rect rect; // bounding box, normalised
};

// The qualifying connected groups of true cells of a row-major grid, in the order in which their
// first cell is met.
std::vector<Component> components(const std::vector<bool>& grid, int columns, int rows);

// The picture-cell map of a 256 × 4R RGBA analysis bitmap, before any text is cleared.
std::vector<bool> pictureCells(const platform::Bitmap& analysis, int rows);

} // namespace detail
} // namespace DishPhotoFinder

} // namespace cuvo::document
