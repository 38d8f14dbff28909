/*
 * Finds the parts of a page bitmap that hold pictures rather than text, as rectangles in
 * page-normalised coordinates. photoRegions gets a row count from gridRows and stretches the image
 * into an analysis bitmap of 4-pixel cells. It marks each cell as picture by the spread of its
 * brightness or colour, clears the cells under the given text boxes and smooths the grid with
 * four-neighbour morphology. It then keeps the large, well-filled connected components.
 * trimmingText shrinks such a rectangle to the widest, then tallest, stretch that its text boxes
 * leave free.
 */
#include "PhotoRegionsInternal.h"
#include "cuvo/platform/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace cuvo::document {

namespace PhotoRegions {

namespace {

constexpr int cellPixels = 4; // one cell is 4 × 4 pixels of the analysis bitmap
constexpr int analysisWidth = gridColumns * cellPixels;

constexpr double pictureBrightnessSpread = 9;   // standard deviation of brightness
constexpr double pictureColourSpread = 7;       // standard deviation of colourfulness…
constexpr double pictureMeanColourfulness = 25; // …together with this mean

constexpr double minimumRegionWidth = 0.15;
constexpr double minimumRegionHeight = 0.08;
constexpr double minimumRegionArea = 0.03;
constexpr double minimumRegionFill = 0.4;
// A later component is a duplicate when more than this share of the smaller of the two rectangles
// lies in their overlap.
constexpr double duplicateOverlap = 0.8;

constexpr std::size_t trimmingMinimumBoxes = 4;
constexpr int trimmingBins = 64;
// A free run must cover at least this many of the 64 bins, about a third of the rectangle, before
// trimming happens.
constexpr int trimmingMinimumFreeRun = 21;

using Grid = std::vector<bool>;

// Gives an empty rectangle when the two do not meet; rectangles that only touch give a zero-size
// one at the shared edge, so area comparisons treat both alike.
platform::Rect intersection(const platform::Rect& a, const platform::Rect& b) {
    double minX = std::max(a.minX(), b.minX());
    double minY = std::max(a.minY(), b.minY());
    double maxX = std::min(a.maxX(), b.maxX());
    double maxY = std::min(a.maxY(), b.maxY());
    if (!(maxX >= minX && maxY >= minY))
        return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

double area(const platform::Rect& r) {
    return r.width * r.height;
}

// Whole part of a page coordinate scaled to the grid, kept in a range where the conversion to int
// is defined even for wild boxes.
int truncated(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(value, -1e6, 1e6)));
}

// A cell and its four neighbours (those outside the grid count as empty): dilation keeps a cell
// when any of them is set, erosion only when all of them are.
Grid morphed(const Grid& grid, int columns, int rows, bool needsAll) {
    Grid out(grid.size(), false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto at = [&](int cc, int rr) {
                return cc >= 0 && cc < columns && rr >= 0 && rr < rows &&
                       grid[static_cast<std::size_t>(rr) * columns + cc];
            };
            // Only the four side neighbours count, so a diagonal step never joins or keeps a cell.
            const bool neighbourhood[] = {at(c, r), at(c - 1, r), at(c + 1, r), at(c, r - 1),
                                          at(c, r + 1)};
            out[static_cast<std::size_t>(r) * columns + c] =
                needsAll ? std::all_of(std::begin(neighbourhood), std::end(neighbourhood),
                                       [](bool set) { return set; })
                         : std::any_of(std::begin(neighbourhood), std::end(neighbourhood),
                                       [](bool set) { return set; });
        }
    return out;
}

Grid dilated(const Grid& grid, int columns, int rows) {
    return morphed(grid, columns, rows, false);
}

Grid eroded(const Grid& grid, int columns, int rows) {
    return morphed(grid, columns, rows, true);
}

// The analysis bitmap: the whole image stretched to 256 × 4R in sRGB with medium-quality
// (linear) interpolation, alpha premultiplied as a bitmap drawn over transparent black would be.
std::optional<platform::Bitmap> analysisBitmap(const platform::Bitmap& image, int rows) {
    // A bitmap with fewer bytes than four per pixel is refused before the resizer reads it.
    if (image.isEmpty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return std::nullopt;
    int height = rows * cellPixels;
    std::optional<platform::Bitmap> scaled = platform::ImageCodec::resize(
        image, analysisWidth, height, platform::ImageCodec::Kernel::linear);
    // pictureCells reads every 4 × 4 cell of gridColumns × rows cells, so a bitmap of any other
    // size is refused.
    if (!scaled || scaled->width != analysisWidth || scaled->height != height)
        return std::nullopt;
    // Colour channels are scaled by alpha, rounded to nearest: red 200 at alpha 128 becomes (200 ×
    // 128 + 127) / 255 = 100. Opaque pixels are left as they are.
    for (std::size_t i = 0; i + 3 < scaled->pixels.size(); i += 4) {
        unsigned alpha = scaled->pixels[i + 3];
        if (alpha == 255)
            continue;
        for (std::size_t k = 0; k < 3; ++k)
            scaled->pixels[i + k] =
                static_cast<std::uint8_t>((scaled->pixels[i + k] * alpha + 127) / 255);
    }
    return scaled;
}

} // namespace

// Rows keep square cells: round(gridColumns × height / width), so a page twice as tall as wide
// gets twice gridColumns rows. The count is never below minimumGridRows, and is capped at a
// million so the int cast stays defined.
int gridRows(int width, int height) {
    if (width <= 0 || height <= 0)
        return minimumGridRows;
    double rows =
        std::round(static_cast<double>(gridColumns) * height / width); // halves away from 0
    return static_cast<int>(std::clamp(rows, static_cast<double>(minimumGridRows), 1e6));
}

std::vector<bool> pictureCells(const platform::Bitmap& analysis, int rows) {
    Grid grid(static_cast<std::size_t>(gridColumns) * rows, false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < gridColumns; ++c) {
            double brightness[16];
            double colourfulness[16];
            int n = 0;
            for (int y = r * cellPixels; y < (r + 1) * cellPixels; ++y)
                for (int x = c * cellPixels; x < (c + 1) * cellPixels; ++x) {
                    const std::uint8_t* p = &analysis.pixels[analysis.offset(x, y)];
                    brightness[n] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                    // Colourfulness is the gap between the strongest and weakest channel: (200,
                    // 100, 50) gives 150, and any grey gives 0.
                    colourfulness[n] = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
                    ++n;
                }
            auto meanAndDeviation = [](const double* values) {
                double sum = 0;
                for (int i = 0; i < 16; ++i)
                    sum += values[i];
                double mean = sum / 16;
                double squares = 0;
                for (int i = 0; i < 16; ++i)
                    squares += (values[i] - mean) * (values[i] - mean);
                return std::pair{mean, std::sqrt(squares / 16)};
            };
            auto [brightnessMean, brightnessDeviation] = meanAndDeviation(brightness);
            (void)brightnessMean;
            auto [colourMean, colourDeviation] = meanAndDeviation(colourfulness);
            // A cell counts as picture when its brightness varies, as in a photo's shading, or
            // when its colour is both strong and uneven. Flat paper, flat fills and even tints
            // pass as neither.
            bool picture =
                brightnessDeviation > pictureBrightnessSpread ||
                (colourDeviation > pictureColourSpread && colourMean > pictureMeanColourfulness);
            grid[static_cast<std::size_t>(r) * gridColumns + c] = picture;
        }
    return grid;
}

std::vector<Component> components(const std::vector<bool>& grid, int columns, int rows) {
    std::vector<Component> result;
    // A grid shorter than columns × rows yields no components.
    if (grid.empty() || columns <= 0 || rows <= 0 ||
        grid.size() < static_cast<std::size_t>(columns) * rows)
        return result;
    std::vector<bool> visited(grid.size(), false);
    std::vector<int> stack;
    // Each set cell not yet reached starts a four-neighbour flood fill on an explicit stack. Cells
    // are marked visited when pushed, so none is counted twice.
    for (int start = 0; start < columns * rows; ++start) {
        if (!grid[start] || visited[start])
            continue;
        visited[start] = true;
        stack.push_back(start);
        int count = 0;
        int firstColumn = columns, lastColumn = -1, firstRow = rows, lastRow = -1;
        while (!stack.empty()) {
            int cell = stack.back();
            stack.pop_back();
            ++count;
            int c = cell % columns, r = cell / columns;
            firstColumn = std::min(firstColumn, c);
            lastColumn = std::max(lastColumn, c);
            firstRow = std::min(firstRow, r);
            lastRow = std::max(lastRow, r);
            auto visit = [&](int cc, int rr) {
                if (cc < 0 || cc >= columns || rr < 0 || rr >= rows)
                    return;
                int index = rr * columns + cc;
                if (grid[index] && !visited[index]) {
                    visited[index] = true;
                    stack.push_back(index);
                }
            };
            visit(c + 1, r);
            visit(c - 1, r);
            visit(c, r + 1);
            visit(c, r - 1);
        }
        int bw = lastColumn - firstColumn + 1;
        int bh = lastRow - firstRow + 1;
        platform::Rect rect{static_cast<double>(firstColumn) / columns,
                            static_cast<double>(firstRow) / rows, static_cast<double>(bw) / columns,
                            static_cast<double>(bh) / rows};
        // Fill is the share of the bounding box that the component covers: 30 cells in a 10 × 6
        // box give 0.5, which passes, while a thin ring of cells fails.
        double fill = static_cast<double>(count) / (static_cast<double>(bw) * bh);
        if (rect.width >= minimumRegionWidth && rect.height >= minimumRegionHeight &&
            rect.width * rect.height >= minimumRegionArea && fill >= minimumRegionFill)
            result.push_back({count, rect});
    }
    return result;
}

std::vector<platform::Rect> photoRegions(const platform::Bitmap& image,
                                         const std::vector<platform::Rect>& textBoxes) {
    const int columns = gridColumns;
    const int rows = gridRows(image.width, image.height);
    std::optional<platform::Bitmap> analysis = analysisBitmap(image, rows);
    if (!analysis)
        return {};

    Grid cells = pictureCells(*analysis, rows);

    // Text looks like texture at this scale: clear the cells under every text box, with a margin
    // of one cell.
    for (const platform::Rect& box : textBoxes) {
        // Box edges are truncated to cells and widened by one: a box spanning cells 10 to 20
        // clears cells 9 to 21, clamped to the grid. A box wholly off the page leaves first above
        // last and is skipped.
        int firstColumn = std::max(truncated(box.minX() * columns) - 1, 0);
        int lastColumn = std::min(truncated(box.maxX() * columns) + 1, columns - 1);
        int firstRow = std::max(truncated(box.minY() * rows) - 1, 0);
        int lastRow = std::min(truncated(box.maxY() * rows) + 1, rows - 1);
        if (firstColumn > lastColumn || firstRow > lastRow)
            continue;
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstColumn; c <= lastColumn; ++c)
                cells[static_cast<std::size_t>(r) * columns + c] = false;
    }

    // The closed grid joins picture cells across one-cell gaps. The cleaned grid is first opened,
    // which drops lone cells and one-cell strands such as leftover text texture, and then closed.
    // Both grids are searched.
    Grid closed = eroded(dilated(cells, columns, rows), columns, rows);
    Grid opened = dilated(eroded(cells, columns, rows), columns, rows);
    Grid cleaned = eroded(dilated(opened, columns, rows), columns, rows);

    std::vector<Component> merged = components(closed, columns, rows);
    // A cleaned-grid component is added only when it does not mostly repeat one already listed, so
    // the closed grid's version of a region wins.
    for (const Component& b : components(cleaned, columns, rows)) {
        bool duplicate = std::any_of(merged.begin(), merged.end(), [&](const Component& listed) {
            double smaller = std::min(area(listed.rect), area(b.rect));
            return smaller > 0 &&
                   area(intersection(listed.rect, b.rect)) / smaller > duplicateOverlap;
        });
        if (!duplicate)
            merged.push_back(b);
    }
    // Largest first; the sort is stable, so equal areas keep closed-grid components ahead of
    // cleaned ones, each in flood-fill order.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Component& a, const Component& b) { return a.area > b.area; });

    std::vector<platform::Rect> regions;
    regions.reserve(merged.size());
    for (const Component& component : merged)
        regions.push_back(component.rect);
    return regions;
}

platform::Rect trimmingText(const platform::Rect& rect,
                            const std::vector<platform::Rect>& textBoxes) {
    // Only text boxes lying more than half inside the rectangle take part in trimming it.
    auto inside = [&](const platform::Rect& r) {
        std::vector<platform::Rect> boxes;
        for (const platform::Rect& box : textBoxes)
            if (area(intersection(box, r)) > area(box) / 2)
                boxes.push_back(box);
        return boxes;
    };

    // Along one axis the rectangle is split into 64 bins, and each text box inside it marks its
    // bins plus one on each side. With at least four such boxes and a longest unmarked run of at
    // least 21 bins, the rectangle shrinks to that run.
    auto freeBand = [&](const platform::Rect& r, bool horizontal) -> platform::Rect {
        std::vector<platform::Rect> boxes = inside(r);
        if (boxes.size() < trimmingMinimumBoxes)
            return r;
        double origin = horizontal ? r.minX() : r.minY();
        double length = horizontal ? r.width : r.height;
        if (!(length > 0))
            return r;
        std::vector<bool> occupied(trimmingBins, false);
        for (const platform::Rect& box : boxes) {
            double start = horizontal ? box.minX() : box.minY();
            double end = horizontal ? box.maxX() : box.maxY();
            // A box starting past the far end leaves lo above the clamped hi and marks nothing.
            int lo = truncated((start - origin) / length * trimmingBins) - 1;
            int hi = truncated((end - origin) / length * trimmingBins) + 1;
            hi = std::min(std::max(hi, 0), trimmingBins - 1);
            lo = std::max(lo, 0);
            for (int bin = lo; bin <= hi; ++bin)
                occupied[bin] = true;
        }
        int bestStart = 0, bestLength = 0;
        for (int bin = 0; bin < trimmingBins;) {
            if (occupied[bin]) {
                ++bin;
                continue;
            }
            int runStart = bin;
            while (bin < trimmingBins && !occupied[bin])
                ++bin;
            // Only a strictly longer run replaces the best, so among equal runs the first along
            // the axis is kept.
            if (bin - runStart > bestLength) {
                bestStart = runStart;
                bestLength = bin - runStart;
            }
        }
        if (bestLength < trimmingMinimumFreeRun)
            return r;
        // Example: boxes covering bins 0 to 30 leave bins 31 to 63 free, which is 33 bins. The
        // rectangle then starts 31/64 of its length in and keeps 33/64 of it.
        double newOrigin = origin + length * bestStart / trimmingBins;
        double newLength = length * bestLength / trimmingBins;
        platform::Rect narrowed = r;
        if (horizontal) {
            narrowed.x = newOrigin;
            narrowed.width = newLength;
        } else {
            narrowed.y = newOrigin;
            narrowed.height = newLength;
        }
        return narrowed;
    };

    // Trims across first, then down, recounting the text boxes against the narrowed rectangle.
    return freeBand(freeBand(rect, true), false);
}

} // namespace PhotoRegions

} // namespace cuvo::document
