#include "cuvo/platform/GreyImaging.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <tuple>

using namespace cuvo;

using platform::GreyBitmap;
using platform::PixelBox;
namespace GreyImaging = platform::GreyImaging;

namespace {

GreyBitmap paper(int width, int height, std::uint8_t level = 255) {
    return GreyBitmap{width, height,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, level)};
}

void fill(GreyBitmap& image, const PixelBox& box, std::uint8_t level = 0) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            image.pixels[static_cast<std::size_t>(y) * image.width + x] = level;
}

std::vector<PixelBox> sortedBoxes(std::vector<PixelBox> boxes) {
    std::sort(boxes.begin(), boxes.end(), [](const PixelBox& a, const PixelBox& b) {
        return std::tie(a.left, a.top) < std::tie(b.left, b.top);
    });
    return boxes;
}

// The first row of column `x` that is ink, or -1.
int firstInkRow(const GreyBitmap& image, int x) {
    for (int y = 0; y < image.height; ++y)
        if (image.pixels[static_cast<std::size_t>(y) * image.width + x] < 128)
            return y;
    return -1;
}

} // namespace

TEST(GreyImaging, RegionsAreFoundWhereTheyAreDrawn) {
    // Widths and places off the library's four-byte words: a byte stored in the wrong place of a
    // word moves a region.
    GreyBitmap image = paper(23, 13);
    const PixelBox a{1, 2, 4, 7}, b{7, 5, 11, 9}, c{11, 9, 14, 12}, d{18, 0, 23, 1};
    for (const PixelBox& box : {a, b, c, d})
        fill(image, box);
    // b and c touch by a corner only.
    const auto bySides = GreyImaging::darkRegions(image, 128, GreyImaging::Connectivity::sides);
    ASSERT_TRUE(bySides);
    EXPECT_EQ(sortedBoxes(*bySides), (std::vector<PixelBox>{a, b, c, d}));
    const auto byCorners = GreyImaging::darkRegions(image, 128, GreyImaging::Connectivity::corners);
    ASSERT_TRUE(byCorners);
    EXPECT_EQ(sortedBoxes(*byCorners), (std::vector<PixelBox>{a, b.united(c), d}));

    // Turned over, the same regions are the light ones; the level bounds are as documented.
    GreyBitmap negative = image;
    for (std::uint8_t& level : negative.pixels)
        level = level == 0 ? 200 : 100;
    const auto light = GreyImaging::lightRegions(negative, 200, GreyImaging::Connectivity::sides);
    ASSERT_TRUE(light);
    EXPECT_EQ(sortedBoxes(*light), (std::vector<PixelBox>{a, b, c, d}));
    EXPECT_EQ(GreyImaging::lightRegions(negative, 201, GreyImaging::Connectivity::sides)->size(),
              0u);
    EXPECT_EQ(GreyImaging::darkRegions(negative, 100, GreyImaging::Connectivity::sides)->size(),
              0u);
}

TEST(GreyImaging, ScalingKeepsThePictureInPlace) {
    GreyBitmap image = paper(90, 30);
    fill(image, {0, 0, 30, 30}); // the left third dark
    struct Case {
        const char* name;
        std::optional<GreyBitmap> scaled;
        int width, height;
    };
    const Case cases[] = {
        {"enlarged", GreyImaging::scaledByInterpolation(image, 2), 180, 60},
        {"slightly reduced", GreyImaging::scaledByInterpolation(image, 0.8), 72, 24},
        {"reduced", GreyImaging::scaledByAreaMapping(image, 1.0 / 3), 30, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.scaled);
        EXPECT_EQ(c.scaled->width, c.width);
        EXPECT_EQ(c.scaled->height, c.height);
        ASSERT_EQ(c.scaled->pixels.size(), static_cast<std::size_t>(c.width) * c.height);
        const int row = c.height / 2;
        EXPECT_LT(c.scaled->pixels[static_cast<std::size_t>(row) * c.width + c.width / 6], 64);
        EXPECT_GT(c.scaled->pixels[static_cast<std::size_t>(row) * c.width + c.width * 5 / 6], 192);
    }
}

TEST(GreyImaging, TurnsClockwiseAndFindsTheSkewThatUndoesIt) {
    // A line of text as a bar across the middle of a page.
    GreyBitmap page = paper(600, 400);
    fill(page, {100, 196, 500, 204});
    const double degrees = 4;
    const std::optional<GreyBitmap> turned =
        GreyImaging::rotated(page, degrees * std::numbers::pi / 180);
    ASSERT_TRUE(turned);
    // The picture grows to hold its turned corners: 600 cos 4° + 400 sin 4° across.
    EXPECT_EQ(turned->width, 626);
    EXPECT_EQ(turned->height, 441);
    // Clockwise in a picture whose rows run down: the bar's right end goes down, 4° worth.
    const int left = firstInkRow(*turned, 150), right = firstInkRow(*turned, 450);
    ASSERT_GE(left, 0);
    EXPECT_NEAR(right - left, 300 * std::tan(degrees * std::numbers::pi / 180), 2);

    const std::optional<GreyImaging::Skew> skew = GreyImaging::skew(*turned, 128);
    ASSERT_TRUE(skew);
    EXPECT_NEAR(skew->degrees, -degrees, 0.3);
    EXPECT_GT(skew->confidence, 2);
    const std::optional<GreyBitmap> level =
        GreyImaging::rotated(*turned, skew->degrees * std::numbers::pi / 180);
    ASSERT_TRUE(level);
    const int middle = level->width / 2;
    EXPECT_NEAR(firstInkRow(*level, middle - 150), firstInkRow(*level, middle + 150), 2);
}

TEST(GreyImaging, LevelsAreSplitBetweenTheirTwoGroups) {
    GreyBitmap image = paper(100, 100, 200);
    fill(image, {0, 0, 40, 100}, 40);
    const std::optional<GreyImaging::LevelSplit> split = GreyImaging::levelSplit(image);
    ASSERT_TRUE(split);
    EXPECT_GE(split->threshold, 40);
    EXPECT_LT(split->threshold, 200);
    EXPECT_NEAR(split->darkMean, 40, 1);
    EXPECT_NEAR(split->lightMean, 200, 1);
}

TEST(GreyImaging, UnevenLightIsMadeEven) {
    // Paper dimming from white on the left to mid-grey on the right, with marks of ink on it.
    GreyBitmap page = paper(400, 300);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            page.pixels[static_cast<std::size_t>(y) * page.width + x] =
                static_cast<std::uint8_t>(250 - 120 * x / page.width);
    for (int x = 20; x < 380; x += 40)
        fill(page, {x, 140, x + 12, 160}, 20);
    const std::optional<GreyBitmap> even = GreyImaging::evenlyLit(page);
    ASSERT_TRUE(even);
    ASSERT_EQ(even->pixels.size(), page.pixels.size());
    const auto at = [&](int x, int y) {
        return static_cast<int>(even->pixels[static_cast<std::size_t>(y) * even->width + x]);
    };
    EXPECT_LT(std::abs(at(10, 50) - at(390, 50)), 20);
    EXPECT_LT(at(346, 150), 128); // the ink stays ink
}

TEST(GreyImaging, PicturesItCannotHoldGiveNothing) {
    const GreyBitmap empty;
    const GreyBitmap short_{10, 10, std::vector<std::uint8_t>(50, 0)}; // fewer bytes than pixels
    for (const GreyBitmap& image : {empty, short_}) {
        EXPECT_FALSE(GreyImaging::scaledByInterpolation(image, 2));
        EXPECT_FALSE(GreyImaging::scaledByAreaMapping(image, 0.5));
        EXPECT_FALSE(GreyImaging::rotated(image, 0.1));
        EXPECT_FALSE(GreyImaging::evenlyLit(image));
        EXPECT_FALSE(GreyImaging::skew(image, 128));
        EXPECT_FALSE(GreyImaging::levelSplit(image));
        EXPECT_FALSE(GreyImaging::darkRegions(image, 128, GreyImaging::Connectivity::sides));
        EXPECT_FALSE(GreyImaging::lightRegions(image, 128, GreyImaging::Connectivity::sides));
    }
}
