#include "PictureTextReader.h"

#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/PdfDocument.h"
#include "cuvo/platform/TextRecognizer.h"
#include "support/PdfWriter.h"

#include <gtest/gtest.h>

using namespace cuvo;

using namespace testing_support;

namespace {

// A US Letter page with `lines` drawn at 2.5 pixels per point (180 pixels per inch), the way the
// document reader draws a scanned page.
platform::Bitmap drawnPage(const std::vector<std::string>& lines, double size) {
    auto document = platform::PdfDocument::open(pdfWith({textPage(lines, size)}));
    return *document->page(0)->rendered(2.5, 1530, 1980);
}

std::vector<std::string> textsOf(const document::PictureTextReader::Result& page) {
    std::vector<std::string> texts;
    for (const document::PictureTextReader::Line& line : page.lines)
        texts.push_back(line.text);
    return texts;
}

} // namespace

TEST(PictureTextReader, ReadsBulletsAndFractionsAsPrintedAtCommonSizes) {
    // The engine's model knows neither "•" nor "½"; it reads them as "*", "-", "¢", "%", "Ye"
    // and the like, alone or glued to their neighbours. Small type is read enlarged.
    std::vector<std::string> lines{"Lemon Drizzle Loaf", "Home Baking • By Ada Miller"};
    for (const char* fraction : {"½", "¼", "¾"}) {
        lines.push_back(std::string("• 1") + fraction + " cups caster sugar");
        lines.push_back(std::string("• ") + fraction + " cup milk");
    }
    lines.push_back("1. Heat the oven to 180°C and line a loaf tin.");
    document::PictureTextReader reader;
    for (double size : {9.0, 11.0, 14.0})
        EXPECT_EQ(textsOf(reader.read(drawnPage(lines, size), 180)), lines) << size << " pt";
}

TEST(PictureTextReader, PercentagesAndWordsStayAsRead) {
    const std::vector<std::string> lines{"Use 50% whole wheat flour",
                                         "You can bake it a day ahead"};
    document::PictureTextReader reader;
    EXPECT_EQ(textsOf(reader.read(drawnPage(lines, 14), 180)), lines);
}

TEST(PictureTextReader, LinesHaveNormalisedRectanglesWithoutTerminators) {
    document::PictureTextReader reader;
    const auto lines = reader.read(drawnPage({"Roasted Tomato Soup"}, 20), 180).lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Roasted Tomato Soup");
    const platform::Rect& r = lines[0].rect;
    // Baseline 72 points below the top of a 792-point page, starting 72 points from the left.
    EXPECT_NEAR(r.x, 72.0 / 612, 0.01);
    EXPECT_NEAR(r.maxY(), 72.0 / 792, 0.01);
    EXPECT_GT(r.height, 10.0 / 792);
    EXPECT_LT(r.height, 24.0 / 792);
}

namespace {

// The page with light type on a dark ground, as a phone's dark theme shows it.
platform::Bitmap darkTheme(platform::Bitmap page) {
    for (std::size_t i = 0; i < page.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            page.pixels[i + c] = static_cast<std::uint8_t>(255 - page.pixels[i + c]);
    return page;
}

// The page lit from its left, its right side in shade, as a camera sees it under a lamp.
platform::Bitmap unevenlyLit(platform::Bitmap page) {
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const double light = 1.0 - 0.45 * x / page.width;
            for (std::size_t c = 0; c < 3; ++c) {
                std::uint8_t& value = page.pixels[page.offset(x, y) + c];
                value = static_cast<std::uint8_t>(value * light);
            }
        }
    return page;
}

} // namespace

TEST(PictureTextReader, ReadsPicturesAsPhonesAndCamerasTakeThem) {
    const std::vector<std::string> lines{"Lemon Drizzle Loaf", "Home Baking • By Ada Miller",
                                         "• 1½ cups caster sugar", "• ¾ cup milk",
                                         "1. Heat the oven to 180°C and line a loaf tin."};
    const platform::Bitmap page = drawnPage(lines, 14);
    struct Case {
        const char* name;
        platform::Bitmap picture;
        int quarterTurns; // that turn it upright
    };
    const Case cases[] = {
        {"dark theme", darkTheme(page), 0},
        {"uneven light", unevenlyLit(page), 0},
        {"on its side", page.turned(1), 3},
        {"upside down", page.turned(2), 2},
    };
    document::PictureTextReader reader;
    for (const Case& c : cases) {
        const document::PictureTextReader::Result read = reader.read(c.picture, 180);
        EXPECT_EQ(textsOf(read), lines) << c.name;
        EXPECT_EQ(read.quarterTurns, c.quarterTurns) << c.name;
    }
}

TEST(PictureTextReader, ATallPictureIsReadWholeAndInOrder) {
    // Two pages one above the other: read as two bands at once, cut between lines.
    const platform::Bitmap top = drawnPage({"Ingredients", "• 2 large eggs"}, 14);
    const platform::Bitmap bottom = drawnPage({"Method", "1. Beat the eggs."}, 14);
    platform::Bitmap tall{top.width, top.height + bottom.height, top.pixels};
    tall.pixels.insert(tall.pixels.end(), bottom.pixels.begin(), bottom.pixels.end());
    document::PictureTextReader reader;
    const document::PictureTextReader::Result read = reader.read(tall, 180);
    EXPECT_EQ(textsOf(read), (std::vector<std::string>{"Ingredients", "• 2 large eggs", "Method",
                                                       "1. Beat the eggs."}));
    ASSERT_EQ(read.lines.size(), 4u);
    EXPECT_LT(read.lines[1].rect.maxY(), 0.5);
    EXPECT_GT(read.lines[2].rect.minY(), 0.5);
}

TEST(PictureTextReader, EmptyAndTinyBitmapsGiveNoLines) {
    document::PictureTextReader reader;
    EXPECT_TRUE(reader.read(platform::Bitmap{}).lines.empty());
    EXPECT_TRUE(reader.read(platform::Bitmap{1, 1, {0, 0, 0, 255}}).lines.empty());
    // Fully transparent pixels are paper, not ink.
    EXPECT_TRUE(reader.read(platform::Bitmap{200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 0)})
                    .lines.empty());
}

TEST(PictureTextReader, ACancelledReadingThrows) {
    std::atomic<bool> cancelled{true};
    platform::Cancellation::Scope scope(cancelled);
    document::PictureTextReader reader;
    EXPECT_THROW(reader.read(drawnPage({"Roasted Tomato Soup"}, 20), 180),
                 platform::TextRecognitionError);
}
