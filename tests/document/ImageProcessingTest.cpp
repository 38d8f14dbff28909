/*
 * Tests ImageProcessing::image, which decodes picture bytes into a bitmap whose longer side is
 * capped at a limit, and ImageProcessing::jpegData, which encodes a bitmap as JPEG and may shrink
 * it to a limit. For decoding, the cases cover scaling, orientation tags, kept transparency,
 * refused inputs, several formats and the first frame of an animation. For encoding, they cover
 * truncated scaled sizes, transparency put on white, and malformed bitmaps. Dimensions and the two
 * dimensionsOf overloads reduce a decoded bitmap or an encoded file header to a comparable size
 * that is nullopt on failure. brightness samples a pixel so that tests can tell black halves from
 * white ones.
 */
#include "cuvo/document/ImageProcessing.h"

#include "cuvo/platform/ImageCodec.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>

using namespace cuvo;

using namespace testing_support;

namespace {

// Defaulted == and the operator<< below let expected sizes be compared and printed in gtest
// failure messages.
struct Dimensions {
    int width;
    int height;
    friend bool operator==(const Dimensions&, const Dimensions&) = default;
};

std::ostream& operator<<(std::ostream& out, const Dimensions& d) {
    return out << d.width << " x " << d.height;
}

// nullopt when decoding failed, so comparing it with an expected size fails instead of
// dereferencing nothing.
std::optional<Dimensions> dimensionsOf(const std::optional<platform::Bitmap>& bitmap) {
    if (!bitmap)
        return std::nullopt;
    return Dimensions{bitmap->width, bitmap->height};
}

// The size of an encoded file, read back from its header.
std::optional<Dimensions> dimensionsOf(const std::optional<std::string>& file) {
    if (!file)
        return std::nullopt;
    // Reads the size from the encoded header without decoding the pixels.
    auto size = platform::ImageCodec::headerSize(*file);
    if (!size)
        return std::nullopt;
    return Dimensions{size->width, size->height};
}

// The mean of the first three bytes of a four-byte pixel, from 0 to 255, with alpha ignored.
int brightness(const platform::Bitmap& bitmap, int x, int y) {
    const auto at = bitmap.offset(x, y);
    return (bitmap.pixels[at] + bitmap.pixels[at + 1] + bitmap.pixels[at + 2]) / 3;
}

} // namespace

// 6000 × 4000 scaled to a longer side of 1600 gives 1066.67, which becomes 1067, and 700 gives
// 466.67, which becomes 467, so decoding rounds. The portrait 800 × 1200 with a limit of 600 gives
// 400 × 600. A limit of 1 on 40 × 20 gives 1 × 1, since a side is not allowed to reach zero.
TEST(ImageProcessingDecode, CapsTheLongerSideWithoutEnlarging) {
    struct Case {
        const char* what;
        std::string file;
        int maxPixelSize;
        Dimensions expected;
    };
    const std::string largeJPEG = jpegFile(splitBitmap(6000, 4000));
    const Case cases[] = {
        {"large JPEG", largeJPEG, 3000, {3000, 2000}},
        // Scaled by 1/2 and by 1/8 while decoding, then resampled to the limit.
        {"large JPEG, limit 1600", largeJPEG, 1600, {1600, 1067}},
        {"large JPEG, limit 700", largeJPEG, 700, {700, 467}},
        {"PNG within the limit", pngFile(splitBitmap(1200, 800)), 3000, {1200, 800}},
        {"portrait JPEG", jpegFile(splitBitmap(800, 1200)), 600, {400, 600}},
        {"limit equal to the longer side", pngFile(splitBitmap(900, 300)), 900, {900, 300}},
        {"limit of one pixel", pngFile(splitBitmap(40, 20)), 1, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = document::ImageProcessing::image(c.file, c.maxPixelSize);
        ASSERT_EQ(dimensionsOf(image), c.expected);
        // Decoded bitmaps hold four bytes per pixel.
        EXPECT_EQ(image->pixels.size(),
                  static_cast<std::size_t>(c.expected.width) * c.expected.height * 4);
    }
}

TEST(ImageProcessingDecode, AppliesTheOrientationTag) {
    // Stored: left half black, right half white. Orientation 6 means "turn a quarter clockwise
    // to view", which puts the stored left edge at the top; 8 turns the other way.
    const std::string stored = jpegFile(splitBitmap(60, 40));
    auto upright = document::ImageProcessing::image(stored, 1000);
    ASSERT_EQ(dimensionsOf(upright), (Dimensions{60, 40}));

    // The stored left edge, which is black, ends up at the top of a 40 × 60 image, so (20, 10) is
    // dark and (20, 50) is light.
    auto clockwise = document::ImageProcessing::image(withOrientation(stored, 6), 1000);
    ASSERT_EQ(dimensionsOf(clockwise), (Dimensions{40, 60}));
    EXPECT_LT(brightness(*clockwise, 20, 10), 60);
    EXPECT_GT(brightness(*clockwise, 20, 50), 200);

    // Also when the decoder scales while decoding (1/2 here).
    auto counterClockwise = document::ImageProcessing::image(withOrientation(stored, 8), 30);
    ASSERT_EQ(dimensionsOf(counterClockwise), (Dimensions{20, 30}));
    EXPECT_GT(brightness(*counterClockwise, 10, 5), 200);
    EXPECT_LT(brightness(*counterClockwise, 10, 25), 60);
}

TEST(ImageProcessingDecode, KeepsTransparency) {
    // Red opaque pixels, with the left five columns then made fully transparent.
    platform::Bitmap bitmap = solidBitmap(10, 10, 200, 0, 0, 255);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            bitmap.pixels[bitmap.offset(x, y) + 3] = 0;
    auto image = document::ImageProcessing::image(pngFile(bitmap), 100);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels[image->offset(1, 1) + 3], 0);
    EXPECT_EQ(image->pixels[image->offset(8, 1) + 3], 255);
    // The colour of an opaque pixel survives decoding as the first byte given to solidBitmap.
    EXPECT_EQ(image->pixels[image->offset(8, 1)], 200);
}

// Each input gives nullopt. Decoding is refused for SVG, PDF and PPM data, for headers declaring
// too many pixels (10001 × 10000 is 100,010,000) and for a limit below 1.
TEST(ImageProcessingDecode, GivesNothingForWhatItCannotOrMustNotDecode) {
    const std::string png = pngFile(splitBitmap(20, 10));
    struct Case {
        const char* what;
        std::string data;
        int maxPixelSize;
    };
    const Case cases[] = {
        {"no bytes", "", 100},
        {"text", "<html><body>Not found</body></html>", 100},
        {"a PNG signature only", png.substr(0, 8), 100},
        // Documents, not pictures, though libvips could render them.
        {"SVG",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
         "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>",
         100},
        {"a PDF", "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n", 100},
        {"PPM", std::string("P6\n2 2\n255\n") + std::string(12, '\x40'), 100},
        {"a header declaring 100000 x 100000 pixels", pngHeaderOnly(100000, 100000), 100},
        {"a header declaring just over 100 million pixels", pngHeaderOnly(10001, 10000), 100},
        {"a limit of zero", png, 0},
        {"a negative limit", png, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(document::ImageProcessing::image(c.data, c.maxPixelSize));
    }
}

// Encoding truncates: 1000 × 1600 / 3000 = 533.33 gives 533. For 5000 × 2 at 1600, the short side
// is 2 × 1600 / 5000 = 0.64, which truncates to 0, so nothing is encoded. A limit above the longer
// side, or no limit, keeps the size.
TEST(ImageProcessingEncode, ShrinksOnlyAboveTheLimitAndTruncatesTheScaledSize) {
    struct Case {
        const char* what;
        Dimensions source;
        std::optional<int> maxPixelSize;
        std::optional<Dimensions> expected;
    };
    const Case cases[] = {
        {"limit equal to the longer side", {1600, 900}, 1600, Dimensions{1600, 900}},
        {"533.33 truncated", {3000, 1000}, 1600, Dimensions{1600, 533}},
        {"landscape 4:3", {4000, 3000}, 1600, Dimensions{1600, 1200}},
        {"portrait", {1000, 3000}, 1600, Dimensions{533, 1600}},
        {"limit above the longer side", {4000, 3000}, 5000, Dimensions{4000, 3000}},
        {"no limit", {4000, 3000}, std::nullopt, Dimensions{4000, 3000}},
        {"a side truncating to zero", {5000, 2}, 1600, std::nullopt},
        {"a limit of zero", {40, 30}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Bitmap source = splitBitmap(c.source.width, c.source.height);
        auto jpeg = document::ImageProcessing::jpegData(source, c.maxPixelSize);
        ASSERT_EQ(jpeg.has_value(), c.expected.has_value());
        if (!jpeg)
            continue;
        // Every JPEG starts with the start-of-image marker FF D8, followed by the FF of the next
        // marker.
        EXPECT_EQ(jpeg->substr(0, 3), "\xFF\xD8\xFF");
        EXPECT_EQ(dimensionsOf(jpeg), c.expected);
    }
}

// Fully transparent pixels come out white, even though their colour is black, while opaque black
// stays black. This holds with and without shrinking (16 to 8).
TEST(ImageProcessingEncode, PutsTransparentPixelsOnWhite) {
    platform::Bitmap bitmap = solidBitmap(16, 16, 0, 0, 0, 0); // fully transparent black
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            bitmap.pixels[bitmap.offset(x, y) + 3] = 255; // opaque black on the right
    for (std::optional<int> limit : {std::optional<int>{}, std::optional<int>{8}}) {
        auto jpeg = document::ImageProcessing::jpegData(bitmap, limit);
        ASSERT_TRUE(jpeg);
        auto decoded = document::ImageProcessing::image(*jpeg, 100);
        ASSERT_TRUE(decoded);
        EXPECT_GT(brightness(*decoded, 0, decoded->height / 2), 230);
        EXPECT_LT(brightness(*decoded, decoded->width - 1, decoded->height / 2), 30);
    }
}

TEST(ImageProcessingEncode, GivesNothingForAnEmptyOrMalformedBitmap) {
    EXPECT_FALSE(document::ImageProcessing::jpegData(platform::Bitmap{}, std::nullopt));
    // A 10 × 10 bitmap needs 400 bytes, and this one has 12. It is refused whether or not a limit
    // would shrink it.
    platform::Bitmap shortPixels{10, 10, std::vector<std::uint8_t>(12, 0)};
    EXPECT_FALSE(document::ImageProcessing::jpegData(shortPixels, std::nullopt));
    EXPECT_FALSE(document::ImageProcessing::jpegData(shortPixels, 5));
}

TEST(ImageProcessingDecode, ReadsThePictureFormats) {
    // 12 × 8, black on the left, white on the right; small files made for these tests.
    for (const char* name : {"split.gif", "split.webp", "split.tiff", "split.heic", "split.avif"}) {
        SCOPED_TRACE(name);
        // Opened in binary mode so the bytes reach the decoder unchanged on every platform.
        std::ifstream file(fixturePath(std::string("images/") + name), std::ios::binary);
        const std::string data{std::istreambuf_iterator<char>(file), {}};
        ASSERT_FALSE(data.empty());
        auto image = document::ImageProcessing::image(data, 100);
        ASSERT_EQ(dimensionsOf(image), (Dimensions{12, 8}));
        EXPECT_LT(brightness(*image, 1, 4), 40);
        EXPECT_GT(brightness(*image, 10, 4), 215);
    }
}

TEST(ImageProcessingDecode, TakesOnlyTheFirstFrame) {
    // Two 12 × 8 frames: black, then white.
    std::ifstream file(fixturePath("images/two-frames.gif"), std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(file), {}};
    auto image = document::ImageProcessing::image(data, 100);
    ASSERT_EQ(dimensionsOf(image), (Dimensions{12, 8}));
    // A dark middle pixel shows the black first frame was taken, not the white second one.
    EXPECT_LT(brightness(*image, 6, 4), 40);
}
