#pragma once

// Finding the picture-like areas of a page image, and narrowing a candidate so that it leaves out
// bands of text. The page is shrunk to a coarse grid of cells, 64 across; a cell is picture when
// its pixels vary in brightness or carry strong, varied colour. Cells under text are cleared, the
// map is cleaned by closing and opening, and large, solid groups of picture cells become regions.

#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/Rect.h"

#include <vector>

namespace cuvo::document {

namespace PhotoRegions {

// Candidate picture regions in normalised page coordinates, largest (by cell count) first. Empty
// when nothing qualifies or the analysis bitmap cannot be made.
std::vector<platform::Rect> photoRegions(const platform::Bitmap& image,
                                         const std::vector<platform::Rect>& textBoxes);

// `rect` narrowed first across, then along, to its widest band free of text.
platform::Rect trimmingText(const platform::Rect& rect,
                            const std::vector<platform::Rect>& textBoxes);

} // namespace PhotoRegions

} // namespace cuvo::document
