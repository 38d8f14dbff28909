#pragma once

// The steps of finding photo regions that their tests check one by one: the analysis grid's size,
// the picture-cell map and the connected groups of cells.

#include "cuvo/document/PhotoRegions.h"
#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/Rect.h"

#include <vector>

namespace cuvo::document::PhotoRegions {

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

} // namespace cuvo::document::PhotoRegions
