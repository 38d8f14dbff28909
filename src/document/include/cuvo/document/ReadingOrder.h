#pragma once

// The reading order of one page: its text boxes, as the source reported them, put in the order a
// person reads a recipe page (one or two columns, headings that span both kept at their height),
// then turned into text lines with the layout signals the structurers use.

#include "cuvo/document/TextLine.h"
#include "cuvo/platform/Rect.h"

#include <string>
#include <vector>

namespace cuvo::document {

namespace ReadingOrder {

// One line of text as the source reports it, with its rectangle in normalised page coordinates.
struct Box {
    std::string text;
    platform::Rect rect;
    bool uncertainAmount = false; // see TextLine
};

// Boxes of one column that belong together, ordered by top. Column 0 is the left column, 1 the
// right one, -1 a single box that spans the split between them.
struct Block {
    int column = 0;
    std::vector<Box> boxes;
};

// One page's boxes in reading order, as text lines. A line starts a block after a gap wider
// than most of a line's height, or a jump back up the page; it comes after a paragraph break
// when the gap is clearly wider than the page's line spacing (or, where the page shows no
// spacing to go by, when it starts a block). No boxes give no lines.
std::vector<TextLine> readingOrder(const std::vector<Box>& boxes);

// The boxes of one column grouped into blocks at wide vertical gaps, top to bottom, each block
// stamped with `column`.
std::vector<Block> blocksByGap(const std::vector<Box>& boxes, int column, double typicalHeight);

} // namespace ReadingOrder

} // namespace cuvo::document
