/*
 * Tests DocumentTextReader::read, which turns a PDF, a picture, a text file or a list of such
 * files into ordered text lines plus images of the first pages, each with boxes for its lines.
 * Helpers build PDFs from PdfPageContent values through the support PdfWriter, drawn as text or as
 * a scan. The cases pin down the limits: text from the first twelve pages, page images only for
 * page indexes 0 to 2, and OCR for a page whose embedded text has forty characters or fewer. They
 * also cover boxes normalised to the page, errors and their messages, cancellation, and the
 * progress reported per page.
 */
#include "cuvo/document/DocumentTextReader.h"

#include "cuvo/document/CorruptFileError.h"
#include "cuvo/document/ImageProcessing.h"
#include "cuvo/document/PasswordProtectedError.h"
#include "cuvo/document/TextEncodingError.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/PdfDocument.h"
#include "cuvo/platform/TextRecognizer.h"
#include "support/ImageFixtures.h"
#include "support/PdfWriter.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace cuvo;

using namespace testing_support;

namespace {

// Reads a file from the shared test fixture directory, named by its path relative to it.
std::string fileBytes(const std::string& name) {
    return readFile(fixturePath(name));
}

// Keeps only the text of each line, in order, so that a whole result can be compared with one
// vector.
std::vector<std::string> textsOf(const std::vector<document::TextLine>& lines) {
    std::vector<std::string> texts;
    for (const document::TextLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

// A page with one line of text that the PDF carries but does not draw: read by its embedded
// text it gives the line; read by OCR it gives nothing.
PdfPageContent invisibleTextPage(const std::string& text) {
    PdfPageContent page;
    page.texts.push_back(PdfText{72, 700, 12, text, true});
    return page;
}

// `lines` drawn as a scan: a picture of the page and no text in the PDF.
PdfPageContent scannedPage(const std::vector<std::string>& lines, double size) {
    // The page is first made as real text, then drawn, so that OCR has something to find in the
    // scan.
    auto document = platform::PdfDocument::open(pdfWith({textPage(lines, size)}));
    const double scale = 200.0 / 72; // a 200 dpi scan
    // The US Letter page (612 × 792 points) at 200/72 pixels per point, about 1700 × 2200 pixels.
    auto bitmap = document->page(0)->rendered(scale, static_cast<int>(612 * scale),
                                              static_cast<int>(792 * scale));
    PdfGreyImage image{bitmap->width, bitmap->height, {}};
    // Each rendered pixel is four bytes. Byte 1 is green whether the order is RGBA or BGRA, so
    // taking it as the grey level does not depend on the channel order.
    for (std::size_t i = 0; i < bitmap->pixels.size(); i += 4)
        image.pixels.push_back(bitmap->pixels[i + 1]);
    // The page carries an image and no text objects, so the reader finds no embedded text and has
    // to recognise the page.
    PdfPageContent page;
    page.image = std::move(image);
    return page;
}

} // namespace

// Twenty pages of two lines each: only pages 1 to 12 are read, giving 24 lines, and only the first
// three pages get an image.
TEST(DocumentTextReader, ReadsTheFirstTwelvePagesAndImagesOfTheFirstThree) {
    std::vector<PdfPageContent> pages;
    for (int i = 1; i <= 20; ++i)
        pages.push_back(textPage({"Page " + std::to_string(i) + " title line",
                                  "and a second line so the page has enough text"}));
    const auto result = document::DocumentTextReader::read(pdfWith(pages), platform::UTType::pdf);
    ASSERT_EQ(result.lines.size(), 24u);
    EXPECT_EQ(result.lines.front().text, "Page 1 title line");
    EXPECT_EQ(result.lines[22].text, "Page 12 title line");
    // The first line of each page starts a block; the next line on the same page does not.
    EXPECT_TRUE(result.lines[22].startsBlock);
    EXPECT_FALSE(result.lines[23].startsBlock);
    ASSERT_EQ(result.pages.size(), 3u);
    for (const document::PageImage& page : result.pages) {
        // The page is rendered at 2.5 pixels per point: 612 × 2.5 = 1530 and 792 × 2.5 = 1980.
        EXPECT_EQ(page.image.width, 1530);
        EXPECT_EQ(page.image.height, 1980);
        EXPECT_EQ(page.textBoxes.size(), 2u);
    }
}

TEST(DocumentTextReader, PdfLinesBecomeBoxesNormalisedToTheMediaBox) {
    // The same page on a media box whose origin is not 0, 0 gives the same rectangles.
    PdfPageContent plain = textPage({"Roasted Tomato Soup with basil and cream", "Serves 4"});
    // The shifted media box is still 612 × 792 points, and every text moves by the same offset, so
    // each line keeps its place relative to the box.
    PdfPageContent shifted = plain;
    shifted.mediaBox = {-300, 1000, 312, 1792};
    for (PdfText& text : shifted.texts)
        text.x -= 300, text.y += 1000;
    const auto a = document::DocumentTextReader::read(pdfWith({plain}), platform::UTType::pdf);
    const auto b = document::DocumentTextReader::read(pdfWith({shifted}), platform::UTType::pdf);
    ASSERT_EQ(a.pages.size(), 1u);
    ASSERT_EQ(b.pages.size(), 1u);
    ASSERT_EQ(a.pages[0].textBoxes.size(), 2u);
    ASSERT_EQ(b.pages[0].textBoxes.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const platform::Rect& r = a.pages[0].textBoxes[i];
        const platform::Rect& s = b.pages[0].textBoxes[i];
        EXPECT_NEAR(r.x, s.x, 1e-4);
        EXPECT_NEAR(r.y, s.y, 1e-4);
        EXPECT_NEAR(r.width, s.width, 1e-4);
        EXPECT_NEAR(r.height, s.height, 1e-4);
    }
    // The first line's baseline is 72 points below the top: origin top-left, y down.
    const platform::Rect& title = a.pages[0].textBoxes[0];
    // x is measured from the media box's left edge as a fraction of its width: 72 / 612.
    EXPECT_NEAR(title.x, 72.0 / 612, 0.002);
    // The box's lower edge lies just below the baseline, less than 4 points past it.
    EXPECT_GT(title.maxY(), 72.0 / 792);
    EXPECT_LT(title.maxY(), 76.0 / 792);
    // With y growing downwards, the title's smaller y puts it above the second line.
    EXPECT_LT(title.y, a.pages[0].textBoxes[1].y);
    EXPECT_EQ(textsOf(a.lines),
              (std::vector<std::string>{"Roasted Tomato Soup with basil and cream", "Serves 4"}));
}

// A page with forty or fewer characters of embedded text counts as a scan and goes to OCR. Because
// this text is never drawn, OCR returns nothing for it.
TEST(DocumentTextReader, FortyCharactersMakeAScannedPageFortyOneDoNot) {
    struct Case {
        std::string text;
        bool readByOcr;
    };
    const std::string forty = "1234567890123456789012345678901234567890";
    // "½" is two bytes but one character: characters are counted, not bytes.
    const std::string fortyWithFractions = "½½½½½½½½½½12345678901234567890123456789 ";
    // The fraction case has 10 "½", 29 digits and a space: 40 characters but 50 bytes, so counting
    // bytes would wrongly keep it as text. Forty plus one character gives 41, which is read as
    // text. The padded case is 46 characters long, yet the spaces around it do not count.
    for (const Case& c : {Case{forty, true}, Case{fortyWithFractions, true},
                          Case{forty + "1", false}, Case{"   " + forty + "   ", true}}) {
        const auto result = document::DocumentTextReader::read(pdfWith({invisibleTextPage(c.text)}),
                                                               platform::UTType::pdf);
        ASSERT_EQ(result.pages.size(), 1u) << c.text;
        if (c.readByOcr) {
            // Nothing is drawn, so OCR finds nothing: no lines, an image without boxes.
            EXPECT_TRUE(result.lines.empty()) << c.text;
            EXPECT_TRUE(result.pages[0].textBoxes.empty()) << c.text;
        } else {
            ASSERT_EQ(result.lines.size(), 1u) << c.text;
            // Text read from the PDF is returned exactly as it was written, spaces included.
            EXPECT_EQ(result.lines[0].text, c.text);
            EXPECT_EQ(result.pages[0].textBoxes.size(), 1u);
        }
    }
}

// The first line has 47 characters, enough to keep the page as text. The line of spaces adds no
// characters, no line and no box.
TEST(DocumentTextReader, BlankLinesCountNoCharactersAndGiveNoBox) {
    PdfPageContent page = textPage({"A line with enough characters to be a text page"});
    page.texts.push_back(PdfText{72, 500, 12, "      "});
    const auto result = document::DocumentTextReader::read(pdfWith({page}), platform::UTType::pdf);
    EXPECT_EQ(textsOf(result.lines),
              (std::vector<std::string>{"A line with enough characters to be a text page"}));
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].textBoxes.size(), 1u);
}

// Empty pages of different media boxes. A large page is drawn smaller than 2.5 pixels per point:
// 2000 × 1000 points gives 2500 × 1250, a scale of 1.25. A side of 0.5 or 0.4 points gives 1.25 or
// 1.0 pixels, which becomes 1. At 0.3 points, 0.75 pixels gives a side of 0 and no page image,
// which fits a truncated size.
TEST(DocumentTextReader, PageImagesFollowThePageIndexAndTheRenderScale) {
    struct Case {
        std::array<double, 4> mediaBox;
        int width, height; // 0: no page image
    };
    for (const Case& c :
         {Case{{0, 0, 612, 792}, 1530, 1980}, Case{{0, 0, 2000, 1000}, 2500, 1250},
          Case{{0, 0, 0.5, 0.4}, 1, 1}, Case{{0, 0, 0.3, 0.3}, 0, 0}, Case{{0, 0, 0, 0}, 0, 0}}) {
        PdfPageContent page;
        page.mediaBox = c.mediaBox;
        const auto result =
            document::DocumentTextReader::read(pdfWith({page}), platform::UTType::pdf);
        EXPECT_TRUE(result.lines.empty());
        if (c.width == 0) {
            // The width of the media box names the failing case.
            EXPECT_TRUE(result.pages.empty()) << c.mediaBox[2];
        } else {
            ASSERT_EQ(result.pages.size(), 1u) << c.mediaBox[2];
            EXPECT_EQ(result.pages[0].image.width, c.width);
            EXPECT_EQ(result.pages[0].image.height, c.height);
            EXPECT_TRUE(result.pages[0].textBoxes.empty());
        }
    }
}

TEST(DocumentTextReader, ASkippedPageDoesNotShiftThePageImagesByIndex) {
    // The second page cannot be drawn; the fourth page gets no image, as only indexes 0 to 2 do.
    PdfPageContent tiny;
    // 0.1 point is 0.25 pixels at 2.5 per point, so this page has no image and no text.
    tiny.mediaBox = {0, 0, 0.1, 0.1};
    const auto text = [](const std::string& name) {
        return textPage({name + " has a line long enough to count as text"});
    };
    const auto result = document::DocumentTextReader::read(
        pdfWith({text("One"), tiny, text("Three"), text("Four")}), platform::UTType::pdf);
    // Pages at indexes 0, 2 and 3 give one line each; the tiny page gives none.
    EXPECT_EQ(result.lines.size(), 3u);
    // The images go to indexes 0 and 2. Index 3 is outside the first three, and the tiny page at
    // index 1 takes up one of those three places without getting an image.
    EXPECT_EQ(result.pages.size(), 2u);
    // Lines and page images know the page they are on.
    std::vector<int> linePages, imagePages;
    for (const auto& line : result.lines)
        linePages.push_back(line.page);
    for (const auto& image : result.pages)
        imagePages.push_back(image.page);
    EXPECT_EQ(linePages, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(imagePages, (std::vector<int>{0, 2}));
}

// A scanned page is recognised back into its three lines, with one box per line.
TEST(DocumentTextReader, ScannedPdfPagesAreReadByOcr) {
    const std::vector<std::string> lines{"Roasted Tomato Soup", "Serves 4 people as a starter",
                                         "Roast the tomatoes and garlic for forty minutes."};
    std::vector<document::DocumentTextReader::Progress> progress;
    const auto result = document::DocumentTextReader::read(
        pdfWith({scannedPage(lines, 16)}), platform::UTType::pdf,
        [&](const document::DocumentTextReader::Progress& p) { progress.push_back(p); });
    EXPECT_EQ(textsOf(result.lines), lines);
    ASSERT_EQ(result.pages.size(), 1u);
    ASSERT_EQ(result.pages[0].textBoxes.size(), 3u);
    // Boxes are normalised to the page: the title sits near the top left.
    const platform::Rect& title = result.pages[0].textBoxes[0];
    // OCR boxes are given as fractions of the page too: x about 72 / 612, the 72-point margin that
    // textPage draws at.
    EXPECT_NEAR(title.x, 72.0 / 612, 0.01);
    EXPECT_GT(title.y, 50.0 / 792);
    EXPECT_LT(title.maxY(), 80.0 / 792);
    ASSERT_EQ(progress.size(), 1u);
    // Progress counts pages from 1 and reports that this page went through text recognition.
    EXPECT_EQ(progress[0].page, 1);
    EXPECT_EQ(progress[0].pageCount, 1);
    EXPECT_TRUE(progress[0].recognizingText);
}

TEST(DocumentTextReader, CancellingEndsRecognitionWithAnError) {
    // The flag is already set when the read starts. The text page needs no recognition, so the
    // error comes from the scanned page.
    std::atomic<bool> cancelled{true};
    platform::Cancellation::Scope scope(cancelled);
    const std::string pdf =
        pdfWith({textPage({"A text page with more than forty characters on it"}),
                 scannedPage({"Scanned page"}, 16)});
    EXPECT_THROW(document::DocumentTextReader::read(pdf, platform::UTType::pdf),
                 platform::TextRecognitionError);
}

// Each input that cannot be read gives a CorruptFileError with the same fixed message. Any other
// exception escapes the catch and fails the test, and no exception at all is reported through
// ADD_FAILURE. The cases cover text as a PDF, no bytes, a PDF with a catalog but no pages, text as
// a PNG, and 300 bytes typed as plain data.
TEST(DocumentTextReader, UnreadableFilesThrowTheCorruptFileError) {
    struct Case {
        const char* name;
        std::string data;
        platform::UTType type;
    };
    for (const Case& c :
         {Case{"not a pdf", "Hello, world", platform::UTType::pdf},
          Case{"empty", "", platform::UTType::pdf},
          Case{"repaired, without pages",
               "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n",
               platform::UTType::pdf},
          Case{"not an image", "Hello, world", platform::UTType::png},
          Case{"neither, as data", std::string(300, '\x7f'), platform::UTType::data}}) {
        try {
            document::DocumentTextReader::read(c.data, c.type);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const document::CorruptFileError& error) {
            EXPECT_STREQ(error.what(),
                         "The file couldn’t be opened because it isn’t in the correct format.");
        }
    }
}

// What the user can do something about is said as such: a password to remove, text to save as
// UTF-8.
TEST(DocumentTextReader, LockedPdfsAndTextNotInUtf8SayWhy) {
    const std::string locked = fileBytes("document/locked-with-password.pdf");
    // A plain white picture that reads without error, put first so that the failing file is one of
    // several.
    const std::string picture = pngFile(solidBitmap(320, 240, 255, 255, 255));
    struct Case {
        const char* name;
        std::vector<document::DocumentFile> files;
        std::string message;
    };
    // A read of one file gives a message without a file name, while a read of several names the
    // failing file in quotes. The Latin-1 literal is split before "e" because a hex escape takes
    // every hex digit after it, and \xE9e would be one escape. The string with NULs is built with
    // an explicit length of 8, since building it from a C string stops at the first NUL. That text
    // is refused even though every byte is ASCII.
    const Case cases[] = {
        {"a locked PDF",
         {{locked, platform::UTType::pdf, "locked.pdf"}},
         "This PDF is protected by a password."},
        {"a locked PDF of several",
         {{picture, platform::UTType::png, "first.png"},
          {locked, platform::UTType::pdf, "locked.pdf"}},
         "The PDF “locked.pdf” is protected by a password."},
        {"text in Latin-1",
         {{"Cr\xE8me br\xFBl\xE9"
           "e",
           platform::UTType::plainText, "dessert.txt"}},
         "The file couldn’t be read because its text isn’t in UTF-8."},
        {"text with NULs, as UTF-16 has them",
         {{std::string("S\0o\0u\0p\0", 8), platform::UTType::plainText, "soup.txt"}},
         "The file couldn’t be read because its text isn’t in UTF-8."},
        {"text of several not in UTF-8",
         {{picture, platform::UTType::png, "first.png"},
          {"Cr\xE8me", platform::UTType::plainText, "dessert.txt"}},
         "The file “dessert.txt” couldn’t be read because its text isn’t in UTF-8."},
    };
    // Each case has to throw one of the two error types. The message is then checked whichever
    // type was thrown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            document::DocumentTextReader::read(c.files);
            ADD_FAILURE() << "no error";
        } catch (const document::PasswordProtectedError& error) {
            EXPECT_EQ(error.what(), c.message);
        } catch (const document::TextEncodingError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// A text file is a page of its own among pictures and PDFs, without a page image.
TEST(DocumentTextReader, TextFilesGiveTheirLinesInTheirPlace) {
    // The line has 39 characters, which is under the forty-character limit, so it is recognised
    // from the drawn page.
    const std::string pdf = pdfWith({textPage({"Lemon Drizzle Loaf, from the first page"})});
    const std::vector<document::DocumentFile> files{
        {pdf, platform::UTType::pdf, "first.pdf"},
        {"# Method\n\n1. Bake for 40 minutes.\n", platform::UTType::plainText, "method.md"}};
    const document::DocumentTextReader::Result read = document::DocumentTextReader::read(files);
    EXPECT_EQ(textsOf(read.lines),
              (std::vector<std::string>{"Lemon Drizzle Loaf, from the first page", "Method",
                                        "1. Bake for 40 minutes."}));
    // Only the PDF page gets an image; the text file gets none.
    EXPECT_EQ(read.pages.size(), 1u);
}

// A PDF cut at a quarter, at half, and 30 bytes short of its end must either give a result or
// throw CorruptFileError. The result itself is not checked, and any other exception fails the
// test.
TEST(DocumentTextReader, TruncatedPdfsEndInAnErrorOrAResult) {
    std::vector<PdfPageContent> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(
            textPage({"Page " + std::to_string(i) + " with a line long enough to be text"}));
    const std::string pdf = pdfWith(pages);
    for (std::size_t length : {pdf.size() / 4, pdf.size() / 2, pdf.size() - 30}) {
        try {
            document::DocumentTextReader::read(pdf.substr(0, length), platform::UTType::pdf);
        } catch (const document::CorruptFileError&) {
        }
    }
}

namespace {

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::size_t indexOf(const std::vector<std::string>& texts, const std::string& text) {
    // Gives texts.size() when the text is absent, so a missing line makes a less-than comparison
    // against it fail rather than pass.
    return std::find(texts.begin(), texts.end(), text) - texts.begin();
}

} // namespace

// The same screenshot at two resolutions has to give the same lines, bullets and vulgar fractions
// included.
TEST(DocumentTextReader, ScreenshotsGiveBulletsAndFractionsAsPrinted) {
    // The same page at one and at two pixels per point: list bullets and vulgar fractions, which
    // the OCR engine cannot read by itself, come out as printed.
    for (const char* name :
         {"document/recipe-screenshot.png", "document/recipe-screenshot-2x.png"}) {
        const auto result =
            document::DocumentTextReader::read(fileBytes(name), platform::UTType::png);
        const auto texts = textsOf(result.lines);
        for (const char* line :
             {"Lemon Drizzle Loaf", "Home Baking • By Ada Miller", "Ingredients",
              "• 225 g butter, softened", "• 1½ cups caster sugar", "• 4 large eggs",
              "• ½ cup milk", "• ¼ teaspoon salt", "• ¾ cup plain yogurt", "• 2 lemons, zested",
              "Method", "1. Heat the oven to 180°C and line a loaf tin."})
            EXPECT_TRUE(contains(texts, line)) << name << ": " << line;
        // The title is read first, and Ingredients comes before Method.
        EXPECT_EQ(texts.front(), "Lemon Drizzle Loaf") << name;
        EXPECT_LT(indexOf(texts, "Ingredients"), indexOf(texts, "Method")) << name;
        ASSERT_EQ(result.pages.size(), 1u);
        // Recognition gives exactly one box per line.
        EXPECT_EQ(result.pages[0].textBoxes.size(), result.lines.size());
        // The title line's relativeHeight has to be above 1.3.
        EXPECT_GT(result.lines.front().relativeHeight, 1.3) << name;
    }
}

// A screenshot laid out in two columns, ingredients on the left and method on the right, has to be
// read column by column.
TEST(DocumentTextReader, TwoColumnScreenshotReadsLeftColumnFirst) {
    const auto result = document::DocumentTextReader::read(
        fileBytes("document/two-column-screenshot.png"), platform::UTType::png);
    const auto texts = textsOf(result.lines);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Roasted Tomato Soup");
    const std::size_t method = indexOf(texts, "Method");
    // Checked before Method's index is used to look up result.lines.
    ASSERT_LT(method, texts.size());
    EXPECT_TRUE(result.lines[method].startsBlock);
    // Every ingredient comes before the method, and no line mixes the two columns.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool ingredient = texts[i].find("red onions") != std::string::npos;
        const bool step = texts[i].find("Roast the") != std::string::npos;
        EXPECT_FALSE(ingredient && step) << texts[i];
        if (ingredient) {
            EXPECT_LT(i, method) << texts[i];
        }
        if (step) {
            EXPECT_GT(i, method) << texts[i];
        }
    }
    EXPECT_TRUE(contains(texts, "• 4 cloves garlic"));
    EXPECT_TRUE(contains(texts, "2. Blend with the stock until smooth."));
    EXPECT_LT(indexOf(texts, "• 4 cloves garlic"), method);
}

// The JPEG's orientation tag is applied before recognition, so both the page image and the text
// come out upright.
TEST(DocumentTextReader, PhotoIsTurnedUprightByItsOrientationTag) {
    const auto result = document::DocumentTextReader::read(
        fileBytes("document/recipe-photo-rotated.jpg"), platform::UTType::jpeg);
    ASSERT_EQ(result.pages.size(), 1u);
    // Stored 700 wide and 800 high; shown, and read, the other way round.
    EXPECT_EQ(result.pages[0].image.width, 800);
    EXPECT_EQ(result.pages[0].image.height, 700);
    ASSERT_FALSE(result.lines.empty());
    EXPECT_EQ(result.lines.front().text, "Lemon Drizzle Loaf");
}

TEST(DocumentTextReader, ImageWithoutTextGivesOnePageImageAndNoLines) {
    // 640 × 480 pixels of four bytes each, all 255: a plain white image.
    platform::Bitmap blank{640, 480, std::vector<std::uint8_t>(640 * 480 * 4, 255)};
    // Without a limit, jpegData keeps the bitmap's size.
    const auto jpeg = document::ImageProcessing::jpegData(blank, std::nullopt);
    ASSERT_TRUE(jpeg);
    // Shared under some other image type: the bytes decide.
    const auto result = document::DocumentTextReader::read(*jpeg, platform::UTType::heic);
    EXPECT_TRUE(result.lines.empty());
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].image.width, 640);
    EXPECT_TRUE(result.pages[0].textBoxes.empty());
}

TEST(DocumentTextReader, HugeImageIsRefusedAsCorrupt) {
    // The header alone declares 30000 × 30000, 900 million pixels. That is far more than the
    // just-over-100-million size that ImageProcessing::image already declines in its own tests.
    EXPECT_THROW(
        document::DocumentTextReader::read(pngHeaderOnly(30000, 30000), platform::UTType::png),
        document::CorruptFileError);
}

// Ten thousand pages of one long line each still give only twelve lines and three page images.
TEST(DocumentTextReader, TenThousandPagesAreReadOnlyAsFarAsTheTwelfth) {
    const std::vector<PdfPageContent> pages(
        10000, textPage({"A page of a very long document, with enough text to be read as it is"}));
    const auto result = document::DocumentTextReader::read(pdfWith(pages), platform::UTType::pdf);
    EXPECT_EQ(result.lines.size(), 12u);
    EXPECT_EQ(result.pages.size(), 3u);
}

// Printed fixture pages are read in reading order, with one box per line. Wrapped steps in the
// narrow column stay as separate lines, and the left column is read in full before the right one.
TEST(DocumentTextReader, PrintedPagesGiveTheirTextInReadingOrder) {
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"document/recipe-page.pdf",
         {"Lemon Drizzle Loaf", "Home Baking • By Ada Miller",
          "A tender loaf soaked in a sharp lemon syrup.", "Serves 8   Prep 15 min   Bake 50 min",
          "Ingredients", "225 g butter, softened", "1½ cups caster sugar", "4 large eggs",
          "½ cup milk", "¼ teaspoon salt", "¾ cup plain yogurt", "2 lemons, zested", "Method",
          "1. Heat the oven to 180°C and line a loaf tin.",
          "2. Beat the butter and sugar until pale and fluffy.",
          "3. Add the eggs one at a time, then fold in the flour.",
          "4. Bake for 50 minutes until a skewer comes out clean."}},
        {"document/two-column-page.pdf",
         {"Roasted Tomato Soup", "Ingredients", "1 kg ripe tomatoes", "2 red onions",
          "4 cloves garlic", "3 tablespoons olive oil", "1 litre vegetable stock",
          "1 teaspoon sugar", "Method", "1. Roast the tomatoes, onions and",
          "garlic for 40 minutes.", "2. Blend with the stock until", "smooth.",
          "3. Season with the sugar and salt", "to taste.", "4. Simmer for 10 minutes and",
          "serve hot."}},
    };
    for (const Case& c : cases) {
        const auto result =
            document::DocumentTextReader::read(fileBytes(c.file), platform::UTType::pdf);
        EXPECT_EQ(textsOf(result.lines), c.lines) << c.file;
        ASSERT_EQ(result.pages.size(), 1u) << c.file;
        EXPECT_EQ(result.pages[0].textBoxes.size(), c.lines.size()) << c.file;
    }
}

namespace {

using File = document::DocumentFile;

// A phone screenshot of `lines`: the top of a page with them, drawn at two pixels per point.
std::string pictureOf(const std::vector<std::string>& lines) {
    // The picture shows only the top strip of the page: a 72-point margin, 24 points for each line
    // and 48 points below them. For two lines the strip is 792 - 72 - 48 - 48 = 624 up to 792, so
    // it is 168 points high.
    PdfPageContent page = textPage(lines, 16);
    page.mediaBox = {0, 792 - 72 - 24.0 * static_cast<double>(lines.size()) - 48, 612, 792};
    return pagePicture(pdfWith({page}));
}

// A PDF of text pages, each with one line long enough to be read as text, named by `name` and
// the page number.
std::string textPdf(const std::string& name, int pageCount) {
    // Each line, such as "A1 is a line long enough to be read as its text", is over forty
    // characters long, so each page is read as text and not by OCR.
    std::vector<PdfPageContent> pages;
    for (int i = 1; i <= pageCount; ++i)
        pages.push_back(
            textPage({name + std::to_string(i) + " is a line long enough to be read as its text"}));
    return pdfWith(pages);
}

// Progress as "page/count", with "r" while text is recognised.
std::vector<std::string> recorded(const std::vector<document::DocumentTextReader::Progress>& all) {
    // For example, page 1 of 2 with recognition gives "1/2r", and a text page 3 of 4 gives "3/4".
    std::vector<std::string> words;
    for (const auto& at : all)
        words.push_back(std::to_string(at.page) + "/" + std::to_string(at.pageCount) +
                        (at.recognizingText ? "r" : ""));
    return words;
}

} // namespace

// Two pictures are read as pages 1 and 2 of one document, and both are recognised.
TEST(DocumentTextReader, SeveralPicturesAreReadAsThePagesOfOneDocument) {
    const std::string left = pictureOf({"Lemon Drizzle Loaf", "Two cups of plain flour"});
    const std::string right = pictureOf({"Method", "Bake the loaf for fifty minutes."});
    const std::vector<File> files{{left, platform::UTType::png, "left.png"},
                                  {right, platform::UTType::png, "right.png"}};
    std::vector<document::DocumentTextReader::Progress> progress;
    const auto result = document::DocumentTextReader::read(
        files, [&](const document::DocumentTextReader::Progress& at) { progress.push_back(at); });
    EXPECT_EQ(textsOf(result.lines),
              (std::vector<std::string>{"Lemon Drizzle Loaf", "Two cups of plain flour", "Method",
                                        "Bake the loaf for fifty minutes."}));
    ASSERT_EQ(result.lines.size(), 4u);
    // The second picture's first line starts a block because it begins a new page.
    EXPECT_TRUE(result.lines[2].startsBlock) << "a page starts a block";
    ASSERT_EQ(result.pages.size(), 2u);
    for (const document::PageImage& page : result.pages) {
        // The picture is 612 points wide at two pixels per point, so it is 1224 pixels wide.
        EXPECT_EQ(page.image.width, 1224);
        EXPECT_EQ(page.textBoxes.size(), 2u);
    }
    EXPECT_EQ(recorded(progress), (std::vector<std::string>{"1/2r", "2/2r"}));
}

TEST(DocumentTextReader, SeveralFilesKeepTheBoundsOfOneDocument) {
    const std::string blankPicture = pngFile(solidBitmap(320, 240, 255, 255, 255));
    // Builds the lines textPdf gives for pages `from` to `to` of a PDF named `name`.
    const auto lines = [](const std::string& name, int from, int to) {
        std::vector<std::string> texts;
        for (int i = from; i <= to; ++i)
            texts.push_back(name + std::to_string(i) +
                            " is a line long enough to be read as its text");
        return texts;
    };
    // Takes `a` by value so it can append `b` to it and return the joined vector.
    const auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<File> files;
        std::vector<std::string> lines;
        std::size_t pageImages;
        std::vector<std::string> progress;
    };
    // Each PDF is built once, outside the table, and shared by the cases that use it.
    const std::string a2 = textPdf("A", 2), b2 = textPdf("B", 2), c3 = textPdf("C", 3);
    const std::string d10 = textPdf("D", 10), e5 = textPdf("E", 5);
    // In the first case the pages of both PDFs are numbered together out of 4, and the three page
    // images span both files. In the second, the blank picture is page 1: it is recognised and
    // gives no lines, but it does take one of the three page images. In the third, the count stops
    // at 12 even though 16 pages are present, and the final PNG is never decoded.
    const Case cases[] = {
        {"a PDF's pages are appended at its place; images of the first three pages",
         {{a2, platform::UTType::pdf, "a.pdf"}, {b2, platform::UTType::pdf, "b.pdf"}},
         joined(lines("A", 1, 2), lines("B", 1, 2)),
         3,
         {"1/4", "2/4", "3/4", "4/4"}},
        {"a picture is one page, counted with the PDF's",
         {{blankPicture, platform::UTType::png, "blank.png"}, {c3, platform::UTType::pdf, "c.pdf"}},
         lines("C", 1, 3),
         3,
         {"1/4r", "2/4", "3/4", "4/4"}},
        {"nothing after the twelfth page is read, not even a file that would fail",
         {{d10, platform::UTType::pdf, "d.pdf"},
          {e5, platform::UTType::pdf, "e.pdf"},
          {"not a picture", platform::UTType::png, "late.png"}},
         joined(lines("D", 1, 10), lines("E", 1, 2)),
         3,
         {"1/12", "2/12", "3/12", "4/12", "5/12", "6/12", "7/12", "8/12", "9/12", "10/12", "11/12",
          "12/12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<document::DocumentTextReader::Progress> progress;
        const auto result = document::DocumentTextReader::read(
            c.files,
            [&](const document::DocumentTextReader::Progress& at) { progress.push_back(at); });
        EXPECT_EQ(textsOf(result.lines), c.lines);
        EXPECT_EQ(result.pages.size(), c.pageImages);
        EXPECT_EQ(recorded(progress), c.progress);
    }
}

// When one of several files fails, the error names it. Progress shows how far the read got first.
TEST(DocumentTextReader, AFileOfSeveralThatCannotBeReadIsNamed) {
    const std::string picture = pngFile(solidBitmap(320, 240, 255, 255, 255));
    const std::string pdf = textPdf("A", 1);
    struct Case {
        const char* name;
        std::vector<File> files;
        std::string message;
        std::vector<std::string> progress;
    };
    // In the first case the failing picture is still counted as page 2 of 2. In the second, the
    // progress is empty, so the damaged PDF is opened and fails before the picture ahead of it is
    // recognised.
    const Case cases[] = {
        {"a picture that does not decode, after a page that was read",
         {{pdf, platform::UTType::pdf, "first.pdf"},
          {"not a picture", platform::UTType::png, "second.png"}},
         "The file “second.png” couldn’t be opened because it isn’t in the correct format.",
         {"1/2"}},
        {"a damaged PDF, found before any page is read",
         {{picture, platform::UTType::png, "first.png"},
          {"%PDF-1.4 broken", platform::UTType::pdf, "second.pdf"}},
         "The file “second.pdf” couldn’t be opened because it isn’t in the correct format.",
         {}},
        {"one file: the message of a read of one file",
         {{"not a picture", platform::UTType::png, "only.png"}},
         document::CorruptFileError::message,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<document::DocumentTextReader::Progress> progress;
        try {
            document::DocumentTextReader::read(
                c.files,
                [&](const document::DocumentTextReader::Progress& at) { progress.push_back(at); });
            ADD_FAILURE() << "no error";
        } catch (const document::CorruptFileError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(recorded(progress), c.progress);
    }
}

TEST(DocumentTextReader, APictureOnItsSideWithoutATagIsTurnedUpright) {
    // The page image is turned with the text, so that the photo cut from it stands upright too.
    const std::vector<std::string> lines{
        "Lemon Drizzle Loaf",   "Ingredients", "• 2 large eggs",
        "• 1 cup caster sugar", "Method",      "1. Beat the eggs and the sugar until pale."};
    // A limit of 6000 keeps the picture at its own size, 1224 pixels wide, so it can be compared
    // pixel for pixel later.
    const std::optional<platform::Bitmap> page =
        document::ImageProcessing::image(pictureOf(lines), 6000);
    ASSERT_TRUE(page);
    const auto result =
        document::DocumentTextReader::read(pngFile(page->turned(1)), platform::UTType::png);
    EXPECT_EQ(textsOf(result.lines), lines);
    ASSERT_EQ(result.pages.size(), 1u);
    // The page image must equal the upright decoded picture exactly, so the reader turned it back
    // without any loss.
    EXPECT_TRUE(result.pages[0].image == *page);
}
