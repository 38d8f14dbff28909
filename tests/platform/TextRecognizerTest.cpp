#include "cuvo/platform/TextRecognizer.h"

#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/PdfDocument.h"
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

std::vector<std::string> textsOf(const platform::RecognizedPage& page) {
    std::vector<std::string> texts;
    for (const platform::RecognizedLine& line : page.lines)
        texts.push_back(line.text);
    return texts;
}

} // namespace

TEST(TextRecognizer, ReadsBulletsAndFractionsAsPrintedAtCommonSizes) {
    // The engine's model knows neither "•" nor "½"; it reads them as "*", "-", "¢", "%", "Ye"
    // and the like, alone or glued to their neighbours. Small type is read enlarged.
    std::vector<std::string> lines{"Lemon Drizzle Loaf", "Home Baking • By Ada Miller"};
    for (const char* fraction : {"½", "¼", "¾"}) {
        lines.push_back(std::string("• 1") + fraction + " cups caster sugar");
        lines.push_back(std::string("• ") + fraction + " cup milk");
    }
    lines.push_back("1. Heat the oven to 180°C and line a loaf tin.");
    platform::TextRecognizer recognizer;
    for (double size : {9.0, 11.0, 14.0})
        EXPECT_EQ(textsOf(recognizer.recognize(drawnPage(lines, size), 180)), lines)
            << size << " pt";
}

TEST(TextRecognizer, PercentagesAndWordsStayAsRead) {
    const std::vector<std::string> lines{"Use 50% whole wheat flour",
                                         "You can bake it a day ahead"};
    platform::TextRecognizer recognizer;
    EXPECT_EQ(textsOf(recognizer.recognize(drawnPage(lines, 14), 180)), lines);
}

TEST(TextRecognizer, LinesHaveNormalisedRectanglesWithoutTerminators) {
    platform::TextRecognizer recognizer;
    const auto lines = recognizer.recognize(drawnPage({"Roasted Tomato Soup"}, 20), 180).lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Roasted Tomato Soup");
    const platform::Rect& r = lines[0].rect;
    // Baseline 72 points below the top of a 792-point page, starting 72 points from the left.
    EXPECT_NEAR(r.x, 72.0 / 612, 0.01);
    EXPECT_NEAR(r.maxY(), 72.0 / 792, 0.01);
    EXPECT_GT(r.height, 10.0 / 792);
    EXPECT_LT(r.height, 24.0 / 792);
}

TEST(TextRecognizer, EmptyAndTinyBitmapsGiveNoLines) {
    platform::TextRecognizer recognizer;
    EXPECT_TRUE(recognizer.recognize(platform::Bitmap{}).lines.empty());
    EXPECT_TRUE(recognizer.recognize(platform::Bitmap{1, 1, {0, 0, 0, 255}}).lines.empty());
    // Fully transparent pixels are paper, not ink.
    EXPECT_TRUE(
        recognizer
            .recognize(platform::Bitmap{200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 0)})
            .lines.empty());
}

TEST(TextRecognizer, ACancelledReadingThrows) {
    std::atomic<bool> cancelled{true};
    platform::Cancellation::Scope scope(cancelled);
    platform::TextRecognizer recognizer;
    EXPECT_THROW(recognizer.recognize(drawnPage({"Roasted Tomato Soup"}, 20), 180),
                 platform::TextRecognitionError);
}
