/*
 * Exercises the image codec on bitmaps built in memory: resizing with both kernels to exact sizes,
 * keeping transparent pixels from darkening colour, and cropping to a rectangle clipped to the
 * bitmap. It also reads a size from a header alone and decodes a hand-built BMP. Bitmaps hold four
 * bytes per pixel, reached through offset(x, y).
 */
#include "cuvo/platform/ImageCodec.h"

#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace cuvo;

using namespace testing_support;

TEST(ImageCodec, ResizesToExactlyTheAskedSize) {
    const platform::Bitmap source = splitBitmap(301, 199);
    for (auto kernel :
         {platform::ImageCodec::Kernel::highQuality, platform::ImageCodec::Kernel::linear}) {
        // Sizes cover shrinking, tiny and 1 × 1 targets, squeezing one axis only and doubling
        // both; the buffer must hold width × height × 4 bytes.
        for (auto [width, height] : {std::pair{150, 99}, std::pair{7, 3}, std::pair{1, 1},
                                     std::pair{301, 100}, std::pair{602, 398}}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            auto resized = platform::ImageCodec::resize(source, width, height, kernel);
            ASSERT_TRUE(resized);
            EXPECT_EQ(resized->width, width);
            EXPECT_EQ(resized->height, height);
            EXPECT_EQ(resized->pixels.size(), static_cast<std::size_t>(width) * height * 4);
        }
    }
    // A zero dimension or an empty source yields no bitmap.
    EXPECT_FALSE(platform::ImageCodec::resize(source, 0, 10, platform::ImageCodec::Kernel::linear));
    EXPECT_FALSE(platform::ImageCodec::resize(platform::Bitmap{}, 10, 10,
                                              platform::ImageCodec::Kernel::linear));
}

TEST(ImageCodec, TransparentPixelsDoNotDarkenTheirNeighboursWhenResized) {
    // White opaque stripes between fully transparent black ones: shrunk, the colour must stay
    // white where anything is visible.
    platform::Bitmap bitmap = solidBitmap(64, 64, 255, 255, 255);
    // Every even column becomes fully transparent black, so each 4 × 4 block shrunk to one pixel
    // is half covered.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; x += 2)
            bitmap.pixels[bitmap.offset(x, y)] = bitmap.pixels[bitmap.offset(x, y) + 1] =
                bitmap.pixels[bitmap.offset(x, y) + 2] = bitmap.pixels[bitmap.offset(x, y) + 3] = 0;
    auto resized =
        platform::ImageCodec::resize(bitmap, 16, 16, platform::ImageCodec::Kernel::highQuality);
    ASSERT_TRUE(resized);
    const auto at = resized->offset(8, 8);
    // Alpha must land near half (128 ± 20) while red stays above 240; weighing the transparent
    // black fully would pull red toward 128.
    EXPECT_NEAR(resized->pixels[at + 3], 128, 20);
    EXPECT_GT(resized->pixels[at], 240);
}

TEST(ImageCodec, CropsToTheRectangleClippedToTheBitmap) {
    const platform::Bitmap source = splitBitmap(100, 50); // black left, white right
    struct Case {
        int x, y, width, height;
        std::optional<std::pair<int, int>> expected;
    };
    // Worked clipping: (-10,-10) with 30 × 30 keeps 0 to 20 on both axes, giving 20 × 20; (90,40)
    // with 50 × 50 keeps 10 × 10. A rectangle starting at x 100, ending at x 0, or with zero width
    // leaves nothing.
    const Case cases[] = {
        {10, 5, 20, 10, std::pair{20, 10}},  {-10, -10, 30, 30, std::pair{20, 20}},
        {90, 40, 50, 50, std::pair{10, 10}}, {0, 0, 100, 50, std::pair{100, 50}},
        {100, 0, 10, 10, std::nullopt},      {0, 0, 0, 10, std::nullopt},
        {-20, 0, 20, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        auto part = platform::ImageCodec::crop(source, c.x, c.y, c.width, c.height);
        ASSERT_EQ(part.has_value(), c.expected.has_value());
        if (!part)
            continue;
        EXPECT_EQ(std::pair(part->width, part->height), *c.expected);
    }
    auto rightHalf = platform::ImageCodec::crop(source, 50, 0, 50, 50);
    ASSERT_TRUE(rightHalf);
    EXPECT_EQ(rightHalf->pixels[rightHalf->offset(0, 0)], 255);
    // Columns 49 and 50 straddle the split: the first is black, the second, four bytes on, is
    // white.
    auto leftEdge = platform::ImageCodec::crop(source, 49, 10, 2, 1);
    ASSERT_TRUE(leftEdge);
    EXPECT_EQ(leftEdge->pixels[0], 0);
    EXPECT_EQ(leftEdge->pixels[4], 255);
}

TEST(ImageCodec, ReadsTheSizeFromTheHeaderOnly) {
    // The size of a 100000 × 100000 image comes from its header bytes alone, and a bare GIF
    // signature gives none.
    auto size = platform::ImageCodec::headerSize(pngHeaderOnly(100000, 100000));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 100000);
    EXPECT_EQ(size->height, 100000);
    EXPECT_FALSE(platform::ImageCodec::headerSize("GIF89a"));
}

TEST(ImageCodec, ReadsBMP) {
    // A 3 × 2 24-bit BMP, rows bottom-up, blue-green-red, each row padded to 4 bytes.
    auto little = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return out;
    };
    // Each row holds three 3-byte pixels (red, red, blue) plus 3 padding bytes, making 12.
    const std::string row = std::string("\x00\x00\xFF", 3) + std::string("\x00\x00\xFF", 3) +
                            std::string("\xFF\x00\x00", 3) + std::string(3, '\0');
    const std::string pixels = row + row;
    // The 54-byte header is a 14-byte file header followed by a 40-byte info header: width 3,
    // height 2, one plane, 24 bits, no compression.
    const std::string bmp = "BM" + little(54 + pixels.size(), 4) + little(0, 4) + little(54, 4) +
                            little(40, 4) + little(3, 4) + little(2, 4) + little(1, 2) +
                            little(24, 2) + little(0, 4) + little(pixels.size(), 4) +
                            little(2835, 4) + little(2835, 4) + little(0, 4) + little(0, 4) +
                            pixels;
    auto image = platform::ImageCodec::decode(bmp, 100);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    // Decoded pixels are in red, green, blue, alpha order: byte 0 is the first pixel's red, and
    // byte 2 of pixel (2, 0) is its blue.
    EXPECT_EQ(image->pixels[0], 255);                       // red
    EXPECT_EQ(image->pixels[image->offset(2, 0) + 2], 255); // blue
}
