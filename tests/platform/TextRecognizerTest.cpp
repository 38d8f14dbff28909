#include "cuvo/platform/TextRecognizer.h"

#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/PdfDocument.h"
#include "support/PdfWriter.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace cuvo;

using namespace testing_support;

using platform::TextRecognizer;

namespace {

// A US Letter page with `lines` drawn at 2.5 pixels per point (180 pixels per inch), grey, each
// line's baseline 1.5 sizes under the one before, the first 72 points under the top and all from
// 72 points in. Black type on white: one channel is the grey.
platform::GreyBitmap drawnPage(const std::vector<std::string>& lines, double size,
                               int quarterTurns = 0) {
    auto document = platform::PdfDocument::open(pdfWith({textPage(lines, size)}));
    const platform::Bitmap page =
        document->page(0)->rendered(2.5, 1530, 1980)->turned(quarterTurns);
    platform::GreyBitmap grey{page.width, page.height, {}};
    for (std::size_t i = 0; i < page.pixels.size(); i += 4)
        grey.pixels.push_back(page.pixels[i]);
    return grey;
}

// The lines of text blocks, pointing into `text`.
std::vector<const platform::RecognizedLine*> textLines(const platform::RecognizedText&&) = delete;
std::vector<const platform::RecognizedLine*> textLines(const platform::RecognizedText& text) {
    std::vector<const platform::RecognizedLine*> lines;
    for (const platform::RecognizedBlock& block : text.blocks)
        if (!block.isPicture)
            for (const platform::RecognizedLine& line : block.lines)
                lines.push_back(&line);
    return lines;
}

std::string textOf(const platform::RecognizedWord& word) {
    std::string text;
    for (const platform::RecognizedSymbol& symbol : word.symbols)
        text += symbol.text;
    return text;
}

std::string textOf(const platform::RecognizedLine& line) {
    std::string text;
    for (const platform::RecognizedWord& word : line.words)
        text += (text.empty() ? "" : " ") + textOf(word);
    return text;
}

// The engine's library, as the recogniser loads it.
constexpr const char* engineLibrary = "libtesseract.so.5";

// How the pages above are read: as pages, at the resolution they are drawn at.
const TextRecognizer::Settings at180ppi{TextRecognizer::PageSegmentation::automatic, 180, {}};

bool contains(const platform::PixelBox& outer, const platform::PixelBox& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

TEST(TextRecognizer, GivesLinesWordsAndMarksWithTheirBoxes) {
    TextRecognizer recognizer(TextRecognizer::Model::english);
    const platform::RecognizedText text =
        recognizer.recognize(drawnPage({"Roasted Tomato Soup", "Serves 4"}, 20), at180ppi);
    EXPECT_GT(text.meanConfidence, 80);
    const auto lines = textLines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(textOf(*lines[0]), "Roasted Tomato Soup");
    EXPECT_EQ(textOf(*lines[1]), "Serves 4");
    EXPECT_TRUE(lines[0]->startsParagraph);

    const platform::RecognizedLine& title = *lines[0];
    ASSERT_EQ(title.words.size(), 3u);
    EXPECT_EQ(title.words[0].symbols.size(), std::string("Roasted").size());
    for (const platform::RecognizedWord& word : title.words) {
        EXPECT_TRUE(contains(title.box, word.box)) << textOf(word);
        for (const platform::RecognizedSymbol& symbol : word.symbols)
            EXPECT_TRUE(contains(word.box, symbol.box)) << symbol.text;
    }
    // 72 points in and down, at 2.5 pixels a point: the line starts at 180 pixels and stands on
    // a baseline at 180 pixels, its capitals reaching up about 14 points.
    EXPECT_NEAR(title.box.left, 180, 8);
    ASSERT_TRUE(title.baseline);
    EXPECT_NEAR(title.baseline->y1, 180, 4);
    EXPECT_NEAR(title.baseline->y2, 180, 4);
    EXPECT_NEAR(title.box.top, 180 - 2.5 * 14, 8);
    EXPECT_GT(title.rowHeight, 2.5 * 14);
    EXPECT_LT(title.descenders, 0);
    EXPECT_GT(title.ascenders, 0);
}

TEST(TextRecognizer, AllowedCharactersHoldForOneReadingOnly) {
    TextRecognizer recognizer(TextRecognizer::Model::english);
    const platform::GreyBitmap page = drawnPage({"Serves 12"}, 20);
    const TextRecognizer::Settings digits{TextRecognizer::PageSegmentation::singleLine, 180,
                                          "0123456789"};
    const platform::RecognizedText asDigits = recognizer.recognize(page, digits);
    const auto digitLines = textLines(asDigits);
    ASSERT_FALSE(digitLines.empty());
    for (const platform::RecognizedLine* line : digitLines)
        for (const platform::RecognizedWord& word : line->words)
            for (const platform::RecognizedSymbol& symbol : word.symbols)
                EXPECT_NE(std::string("0123456789").find(symbol.text), std::string::npos)
                    << symbol.text;
    const platform::RecognizedText asText = recognizer.recognize(page, at180ppi);
    const auto lines = textLines(asText);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(textOf(*lines[0]), "Serves 12");
}

TEST(TextRecognizer, TellsHowFarAPagesTextIsTurned) {
    const std::vector<std::string> lines{
        "Lemon Drizzle Loaf", "Home Baking by Ada Miller",
        "Ingredients",        "2 cups caster sugar",
        "1 cup milk",         "1. Heat the oven to 180C and line a loaf tin."};
    TextRecognizer finder(TextRecognizer::Model::orientation);
    for (int quarterTurns : {0, 1, 2, 3}) {
        const auto found = finder.orientation(drawnPage(lines, 14, quarterTurns));
        ASSERT_TRUE(found) << quarterTurns;
        EXPECT_EQ(found->degrees, 90 * quarterTurns);
        EXPECT_GT(found->confidence, 2);
    }
}

TEST(TextRecognizer, ACancelledReadingThrowsAndTheNextOneReads) {
    TextRecognizer recognizer(TextRecognizer::Model::english);
    const platform::GreyBitmap page = drawnPage({"Roasted Tomato Soup"}, 20);
    std::atomic<bool> cancelled{true};
    {
        platform::Cancellation::Scope scope(cancelled);
        EXPECT_THROW(recognizer.recognize(page, {}), platform::TextRecognitionError);
    }
    const platform::RecognizedText text = recognizer.recognize(page, {});
    const auto lines = textLines(text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(textOf(*lines[0]), "Roasted Tomato Soup");
}

TEST(TextRecognizer, PicturesWithoutTheirPixelsReadAsNothing) {
    TextRecognizer recognizer(TextRecognizer::Model::english);
    TextRecognizer finder(TextRecognizer::Model::orientation);
    const platform::GreyBitmap pictures[] = {
        {}, {0, 10, {}}, {100, 100, std::vector<std::uint8_t>(100 * 99, 255)}, // a row short
    };
    for (const platform::GreyBitmap& picture : pictures) {
        EXPECT_TRUE(recognizer.recognize(picture, {}).blocks.empty());
        EXPECT_FALSE(finder.orientation(picture));
    }
}

TEST(TextRecognizer, TheEngineIsLoadedWithTheFirstRecognizer) {
    // In a process of its own, which has read no picture yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before = dlopen(engineLibrary, RTLD_NOW | RTLD_NOLOAD) != nullptr;
            const TextRecognizer recognizer(TextRecognizer::Model::english);
            const bool after = dlopen(engineLibrary, RTLD_NOW | RTLD_NOLOAD) != nullptr;
            std::exit(!before && after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TextRecognizer, LeavesTheCallingThreadsParallelRegionsAsTheyWere) {
    // The engine's thread teams are turned off while it reads, on the reading thread only. Its
    // OpenMP runtime is found through the engine, which keeps its libraries to itself.
    TextRecognizer recognizer(TextRecognizer::Model::english);
    void* engine = dlopen(engineLibrary, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(engine);
    using Get = int (*)();
    using Set = void (*)(int);
    const auto get = reinterpret_cast<Get>(dlsym(engine, "omp_get_max_active_levels"));
    const auto set = reinterpret_cast<Set>(dlsym(engine, "omp_set_max_active_levels"));
    if (!get || !set)
        GTEST_SKIP() << "the engine is built without OpenMP";
    set(3);
    recognizer.recognize(drawnPage({"Roasted Tomato Soup"}, 20), at180ppi);
    EXPECT_EQ(get(), 3);
    dlclose(engine);
}
