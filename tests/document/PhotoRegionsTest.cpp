#include "PhotoRegionsInternal.h"
#include "document/PageDrawing.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace cuvo;

using namespace document::PhotoRegions;
using namespace page_drawing;

namespace {

// Cells are 4 × 4 pixels of a 256-pixel-wide bitmap: drawing at that size makes the grid exact.
constexpr int cell = 4;

platform::Bitmap cellPage(int rows) {
    return paper(256, rows * cell);
}

void textureCells(platform::Bitmap& page, int column, int row, int columns, int rows,
                  unsigned seed = 7) {
    texture(page, column * cell, row * cell, columns * cell, rows * cell, {150, 110, 70}, 1, seed);
}

platform::Rect cells(int column, int row, int columns, int rows, int gridRows) {
    return {column / 64.0, static_cast<double>(row) / gridRows, columns / 64.0,
            static_cast<double>(rows) / gridRows};
}

void expectNear(const platform::Rect& actual, const platform::Rect& expected,
                double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

std::vector<bool> grid(int columns, int rows) {
    return std::vector<bool>(static_cast<std::size_t>(columns) * rows, false);
}

void set(std::vector<bool>& g, int columns, int c0, int r0, int width, int height) {
    for (int r = r0; r < r0 + height; ++r)
        for (int c = c0; c < c0 + width; ++c)
            g[static_cast<std::size_t>(r) * columns + c] = true;
}

} // namespace

TEST(PhotoRegions, GridRowsFollowTheAspectRatioWithAMinimumOfEight) {
    struct Case {
        int width, height, rows;
    } cases[] = {
        {1000, 1500, 96}, // 256 × 384 analysis bitmap
        {3000, 200, 8},   // 4.27 rounds to 4, raised to the minimum
        {128, 25, 13},    // exactly 12.5: halves go away from zero
        {1530, 1980, 83}, {256, 400, 100}, {0, 100, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridRows(c.width, c.height), c.rows) << c.width << " × " << c.height;
}

TEST(PhotoRegions, CellTestsForBrightnessAndColourSpread) {
    // One cell's 16 pixels alternate between two colours.
    struct Case {
        const char* name;
        Colour a, b;
        bool picture;
    } cases[] = {
        {"blank paper", {255, 255, 255}, {255, 255, 255}, false},
        {"flat colour", {200, 40, 40}, {200, 40, 40}, false},
        {"dark strokes on paper", {20, 20, 20}, {255, 255, 255}, true},
        // Same brightness, colourfulness 100 and 0: spread 50, mean 50.
        {"varied strong colour", {200, 100, 100}, {130, 130, 130}, true},
        // Colour spread without enough mean colourfulness (mean 7.5).
        {"weak colour", {140, 125, 125}, {130, 130, 130}, false},
    };
    for (const Case& c : cases) {
        platform::Bitmap page = cellPage(8);
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                setPixel(page, 40 + x, 20 + y, (x + y) % 2 ? c.a : c.b);
        std::vector<bool> picture = pictureCells(page, 8);
        EXPECT_EQ(picture[5 * 64 + 10], c.picture) << c.name;
        EXPECT_EQ(std::count(picture.begin(), picture.end(), true), c.picture ? 1 : 0) << c.name;
    }
}

TEST(PhotoRegions, ComponentsKeepLargeSolidGroupsOnly) {
    const int columns = 64, rows = 100;
    struct Case {
        const char* name;
        int width, height, fillCells;
        bool kept;
    } cases[] = {
        {"10 × 20 (0.156 × 0.2), fill 0.4", 10, 20, 80, true},
        {"10 × 20, fill just under 0.4", 10, 20, 79, false},
        {"9 columns (0.141 wide)", 9, 20, 180, false},
        {"13 × 14 (area 0.028)", 13, 14, 182, false},
        {"10 × 8 (0.156 × 0.08), solid", 10, 8, 80, false}, // area 0.0125
        {"40 × 8 (0.625 × 0.08), solid", 40, 8, 320, true},
    };
    for (const Case& c : cases) {
        std::vector<bool> g = grid(columns, rows);
        if (c.fillCells == c.width * c.height) {
            set(g, columns, 5, 5, c.width, c.height);
        } else {
            // A comb: full top rows, then the left column, then the right column, until the
            // cells are used up; the bounding box is always width × height.
            int left = c.fillCells;
            int topRows = std::min(c.height, std::max(1, (left - c.height) / c.width));
            set(g, columns, 5, 5, c.width, topRows);
            left -= c.width * topRows;
            int leftColumn = std::min(left, c.height - topRows);
            set(g, columns, 5, 5 + topRows, 1, leftColumn);
            left -= leftColumn;
            int rightColumn = std::min(left, c.height - topRows - 1);
            set(g, columns, 5 + c.width - 1, 5 + topRows, 1, rightColumn);
            left -= rightColumn;
            ASSERT_EQ(left, 0) << c.name;
        }
        // The bounding box must reach the full height.
        g[static_cast<std::size_t>(5 + c.height - 1) * columns + 5] = true;

        std::vector<Component> found = components(g, columns, rows);
        ASSERT_EQ(found.size(), c.kept ? 1u : 0u) << c.name;
        if (c.kept) {
            EXPECT_EQ(found[0].area, c.fillCells) << c.name;
            expectNear(found[0].rect, cells(5, 5, c.width, c.height, rows));
        }
    }
}

TEST(PhotoRegions, ComponentsComeInScanOrderAndAnEmptyGridHasNone) {
    const int columns = 64, rows = 100;
    std::vector<bool> g = grid(columns, rows);
    set(g, columns, 40, 10, 20, 20); // met first: starts on row 10
    set(g, columns, 2, 50, 30, 30);  // larger, met later
    std::vector<Component> found = components(g, columns, rows);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].area, 400);
    EXPECT_EQ(found[1].area, 900);
    EXPECT_TRUE(components({}, 64, 0).empty());
}

TEST(PhotoRegions, AllPictureImageGivesOneRegionOneCellShortOfEveryEdge) {
    platform::Bitmap page = cellPage(100);
    textureCells(page, 0, 0, 64, 100);
    std::vector<platform::Rect> regions = photoRegions(page, {});
    ASSERT_EQ(regions.size(), 1u);
    expectNear(regions[0], cells(1, 1, 62, 98, 100));
}

TEST(PhotoRegions, GapsOfUpToTwoCellsAreBridged) {
    struct Case {
        int gap;
        std::size_t regions;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}};
    for (const Case& c : cases) {
        platform::Bitmap page = cellPage(100);
        textureCells(page, 4, 10, 20, 30, 1);
        textureCells(page, 24 + c.gap, 10, 20, 30, 2);
        std::vector<platform::Rect> regions = photoRegions(page, {});
        ASSERT_EQ(regions.size(), c.regions) << "gap " << c.gap;
        if (c.regions == 2) {
            expectNear(regions[0], cells(4, 10, 20, 30, 100));
            expectNear(regions[1], cells(24 + c.gap, 10, 20, 30, 100));
        } else {
            EXPECT_NEAR(regions[0].x, 4 / 64.0, 1e-9);
            EXPECT_NEAR(regions[0].maxX(), (44 + c.gap) / 64.0, 1e-9);
        }
    }
}

TEST(PhotoRegions, ThinLineJoiningTwoAreasGivesTheJoinedRegionOnly) {
    platform::Bitmap page = cellPage(100);
    textureCells(page, 4, 10, 20, 30, 1);
    textureCells(page, 36, 10, 20, 30, 2);
    textureCells(page, 24, 25, 12, 1, 3); // one cell thick
    std::vector<platform::Rect> regions = photoRegions(page, {});
    ASSERT_EQ(regions.size(), 1u);
    expectNear(regions[0], cells(4, 10, 52, 30, 100));
}

TEST(PhotoRegions, OpenedPiecesSurviveWhereTheJoinedGroupIsTooSparse) {
    // Two areas far apart diagonally, joined by a thin bent line: the joined group fills too
    // little of its box, so the pieces that the opening separates become the regions. Where the
    // line meets an area, the area's edge cell survives the erosion and the closing keeps one
    // cell of the line as a stub.
    platform::Bitmap page = cellPage(100);
    textureCells(page, 2, 2, 20, 30, 1);
    textureCells(page, 40, 60, 20, 30, 2);
    textureCells(page, 22, 16, 29, 1, 3);
    textureCells(page, 50, 17, 1, 43, 4);
    std::vector<platform::Rect> regions = photoRegions(page, {});
    ASSERT_EQ(regions.size(), 2u);
    expectNear(regions[0], cells(2, 2, 21, 30, 100));
    expectNear(regions[1], cells(40, 59, 20, 31, 100));
}

TEST(PhotoRegions, RegionsComeLargestFirst) {
    platform::Bitmap page = cellPage(100);
    textureCells(page, 4, 4, 20, 20, 1);  // met first, 400 cells
    textureCells(page, 4, 40, 40, 40, 2); // 1600 cells
    textureCells(page, 50, 4, 10, 20, 3); // 200 cells
    std::vector<platform::Rect> regions = photoRegions(page, {});
    ASSERT_EQ(regions.size(), 3u);
    expectNear(regions[0], cells(4, 40, 40, 40, 100));
    expectNear(regions[1], cells(4, 4, 20, 20, 100));
    expectNear(regions[2], cells(50, 4, 10, 20, 100));
}

TEST(PhotoRegions, TextBoxesClearTheirCellsWithAMargin) {
    platform::Bitmap page = cellPage(100);
    textureCells(page, 4, 10, 20, 30);
    // A box over the whole area, one cell short of its edges: the margin clears the rest.
    std::vector<platform::Rect> regions = photoRegions(page, {cells(5, 11, 18, 28, 100)});
    EXPECT_TRUE(regions.empty());
}

TEST(PhotoRegions, PlainTextOnPaperHasNoRegions) {
    platform::Bitmap page = paper(1000, 1500);
    std::vector<platform::Rect> boxes;
    for (int y = 100; y + 20 < 1400; y += 60) {
        textLine(page, 100, y, 800, 20);
        boxes.push_back(normalised(page, 100, y, 800, 20));
    }
    EXPECT_TRUE(photoRegions(page, boxes).empty());
}

TEST(PhotoRegions, PhotoAmongTextLinesIsFound) {
    platform::Bitmap page = paper(1000, 1500);
    std::vector<platform::Rect> boxes;
    for (int y = 100; y < 450; y += 60) {
        textLine(page, 100, y, 800, 20);
        boxes.push_back(normalised(page, 100, y, 800, 20));
    }
    texture(page, 200, 500, 600, 450, {170, 90, 40}, 6);
    for (int y = 1000; y < 1400; y += 60) {
        textLine(page, 100, y, 800, 20);
        boxes.push_back(normalised(page, 100, y, 800, 20));
    }
    std::vector<platform::Rect> regions = photoRegions(page, boxes);
    ASSERT_EQ(regions.size(), 1u);
    // Within about a cell of the drawn photo.
    expectNear(regions[0], normalised(page, 200, 500, 600, 450), 2.0 / 64);
}

TEST(PhotoRegions, BlankAndOddInputsGiveNoRegionsAndNoCrash) {
    EXPECT_TRUE(photoRegions(platform::Bitmap{}, {}).empty());
    EXPECT_TRUE(photoRegions(paper(1530, 1980), {}).empty());
    EXPECT_TRUE(photoRegions(paper(1, 1), {}).empty());
    EXPECT_TRUE(photoRegions(paper(5000, 10), {}).empty());

    // Boxes partly or wholly outside the page, or not numbers at all.
    platform::Bitmap page = cellPage(100);
    textureCells(page, 4, 10, 20, 30);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    std::vector<platform::Rect> wild{{-0.5, -0.5, 0.2, 0.2},   {1.2, 1.3, 0.5, 0.5},
                                     {nan, nan, nan, nan},     {-huge, 0.9, huge, 0.05},
                                     {0.9, -huge, 0.05, huge}, {2, 2, -3, -3}};
    std::vector<platform::Rect> regions = photoRegions(page, wild);
    ASSERT_FALSE(regions.empty());
    EXPECT_NEAR(regions[0].x, 4 / 64.0, 1e-9);
}

TEST(TrimmingText, FreeBandNeedsFourBoxesAndARunOf21Bins) {
    const platform::Rect whole{0, 0, 1, 1};
    auto boxesFrom = [](double start, int count) {
        std::vector<platform::Rect> boxes;
        for (int i = 0; i < count; ++i)
            boxes.push_back({start, 0.1 + 0.2 * i, 1 - start, 0.05});
        return boxes;
    };
    struct Case {
        const char* name;
        std::vector<platform::Rect> boxes;
        platform::Rect expected;
    } cases[] = {
        {"three boxes", boxesFrom(0.5, 3), whole},
        {"four boxes in the right half", boxesFrom(0.5, 4), {0, 0, 31 / 64.0, 1}},
        {"free run of exactly 21 bins", boxesFrom(22 / 64.0, 4), {0, 0, 21 / 64.0, 1}},
        {"free run of 20 bins", boxesFrom(21 / 64.0, 4), whole},
        {"no boxes", {}, whole},
    };
    for (const Case& c : cases)
        expectNear(trimmingText(whole, c.boxes), c.expected);
}

TEST(TrimmingText, NarrowsAcrossThenAlong) {
    auto lines = [](double x, double width, double y, int count) {
        std::vector<platform::Rect> boxes;
        for (int i = 0; i < count; ++i)
            boxes.push_back({x, y + 0.05 * i, width, 0.03});
        return boxes;
    };
    struct Case {
        const char* name;
        std::vector<platform::Rect> boxes;
        platform::Rect expected;
    } cases[] = {
        // A column of text to the right: bins from trunc(0.6 × 64) − 1 = 37 on are taken; the
        // boxes then lie outside the narrowed rectangle, so nothing is trimmed along it.
        {"text to the right", lines(0.6, 0.35, 0.05, 6), {0, 0, 37 / 64.0, 1}},
        // Full-width text below: nothing is free across, the top 43 bins are free along.
        {"text below across the width", lines(0.05, 0.9, 0.7, 4), {0, 0, 1, 43 / 64.0}},
    };
    for (const Case& c : cases)
        expectNear(trimmingText({0, 0, 1, 1}, c.boxes), c.expected);
}
