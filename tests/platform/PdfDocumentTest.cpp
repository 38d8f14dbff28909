#include "cuvo/platform/PdfDocument.h"

#include "support/PdfWriter.h"
#include "support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace cuvo;

using namespace testing_support;

namespace {

std::string fileBytes(const std::string& name) {
    return readFile(fixturePath(name));
}

// Share of pixels in a bitmap region that are clearly darker than the paper.
double inkShare(const platform::Bitmap& bitmap, int x0, int y0, int x1, int y1) {
    int dark = 0;
    int total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total)
            dark += bitmap.pixels[bitmap.offset(x, y)] < 128;
    return total ? static_cast<double>(dark) / total : 0;
}

} // namespace

TEST(PdfDocument, ReadsPagesMediaBoxAndTextLinesTopDown) {
    const std::string pdf =
        pdfWith({textPage({"Lemon Drizzle Loaf", "2 cups flour"}), textPage({"Page two"})});
    auto document = platform::PdfDocument::open(pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 2);
    auto page = document->page(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->mediaBox(), (platform::Rect{0, 0, 612, 792}));
    const auto lines = page->textLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Lemon Drizzle Loaf");
    EXPECT_EQ(lines[1].text, "2 cups flour");
    // Baseline 72 points below the top edge: the line sits just above it, y growing downward.
    EXPECT_NEAR(lines[0].bounds.minX(), 72, 1);
    EXPECT_GT(lines[0].bounds.minY(), 72 - 14);
    EXPECT_LT(lines[0].bounds.minY(), 72 - 6);
    EXPECT_GT(lines[0].bounds.maxY(), 72);
    EXPECT_LT(lines[0].bounds.maxY(), 72 + 5);
    EXPECT_GT(lines[1].bounds.minY(), lines[0].bounds.maxY());
    EXPECT_FALSE(document->page(2));
    EXPECT_FALSE(document->page(-1));
}

TEST(PdfDocument, MediaBoxAndTextShareOnePageSpace) {
    struct Case {
        const char* name;
        PdfPageContent page;
        platform::Rect mediaBox;
    };
    PdfPageContent shifted = textPage({"Shifted origin"});
    shifted.mediaBox = {100, 200, 712, 992};
    shifted.texts[0].x += 100;
    shifted.texts[0].y += 200;
    PdfPageContent cropped = textPage({"Cropped page"});
    cropped.cropBox = std::array<double, 4>{50, 50, 562, 742};
    PdfPageContent rotated = textPage({"Rotated page"});
    rotated.rotate = 90;
    for (const Case& c : {Case{"shifted", shifted, platform::Rect{0, 0, 612, 792}},
                          Case{"cropped", cropped, platform::Rect{-50, -50, 612, 792}},
                          Case{"rotated", rotated, platform::Rect{0, 0, 792, 612}}}) {
        auto document = platform::PdfDocument::open(pdfWith({c.page}));
        ASSERT_TRUE(document) << c.name;
        auto page = document->page(0);
        ASSERT_TRUE(page) << c.name;
        EXPECT_EQ(page->mediaBox(), c.mediaBox) << c.name;
        const auto lines = page->textLines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        const platform::Rect& media = c.mediaBox;
        const platform::Rect& line = lines[0].bounds;
        EXPECT_GE(line.minX(), media.minX()) << c.name;
        EXPECT_LE(line.maxX(), media.maxX()) << c.name;
        EXPECT_GE(line.minY(), media.minY()) << c.name;
        EXPECT_LE(line.maxY(), media.maxY()) << c.name;
    }
}

TEST(PdfDocument, TextOffThePageIsNotPageText) {
    PdfPageContent page = textPage({"On the page"});
    page.texts.push_back(PdfText{700, 400, 12, "Beside the page"});
    page.texts.push_back(PdfText{72, -100, 12, "Below the page"});
    auto document = platform::PdfDocument::open(pdfWith({page}));
    ASSERT_TRUE(document);
    const auto lines = document->page(0)->textLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "On the page");
}

TEST(PdfDocument, RendersTheMediaBoxOnWhite) {
    auto document = platform::PdfDocument::open(pdfWith({textPage({"WWWWWWWWWW"}, 24)}));
    ASSERT_TRUE(document);
    auto page = document->page(0);
    auto bitmap = page->rendered(0.5, 306, 396);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 306);
    EXPECT_EQ(bitmap->height, 396);
    ASSERT_EQ(bitmap->pixels.size(), 306u * 396u * 4u);
    const std::size_t corner = bitmap->offset(300, 390);
    EXPECT_EQ(bitmap->pixels[corner], 255);
    EXPECT_EQ(bitmap->pixels[corner + 3], 255);
    // The text (baseline 72 pt from the top, 36 pt from the left) lands at half scale.
    EXPECT_GT(inkShare(*bitmap, 36, 27, 150, 36), 0.1);
    EXPECT_EQ(inkShare(*bitmap, 0, 100, 306, 396), 0);
    EXPECT_FALSE(page->rendered(1, 0, 10));
    EXPECT_FALSE(page->rendered(1, 10, 0));
}

TEST(PdfDocument, BytesThatAreNoReadablePdfDoNotOpenAndOnlyALockedOneNeedsAPassword) {
    // No cross-reference table: the catalog is found only by repair, and it has no pages.
    const std::string repairedWithoutPages = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
                                             "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool needsPassword;
    };
    const Case cases[] = {
        {"nothing", "", false},
        {"text", "Just some text, no PDF at all.", false},
        {"zeros", std::string(1000, '\0'), false},
        {"a header and nothing else", "%PDF-1.4\ngarbage\n", false},
        {"repaired into a document without pages", repairedWithoutPages, false},
        {"locked by a user password", fileBytes("document/locked-with-password.pdf"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform::PdfDocument::open(c.bytes));
        EXPECT_EQ(platform::PdfDocument::needsPassword(c.bytes), c.needsPassword);
    }
}

TEST(PdfDocument, AWellFormedDocumentWithoutPagesOpens) {
    // Only repair makes an empty document suspect: one that says it has no pages is read as such.
    auto document = platform::PdfDocument::open(pdfWith({}));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 0);
    EXPECT_FALSE(platform::PdfDocument::needsPassword(pdfWith({})));
}

TEST(PdfDocument, OwnerPasswordAloneDoesNotLockTheText) {
    const std::string pdf = fileBytes("document/owner-password-only.pdf");
    EXPECT_FALSE(platform::PdfDocument::needsPassword(pdf));
    auto document = platform::PdfDocument::open(pdf);
    ASSERT_TRUE(document);
    auto page = document->page(0);
    ASSERT_TRUE(page);
    const auto lines = page->textLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, "Secret Recipe");
}

TEST(PdfDocument, TruncatedFilesNeverCrash) {
    const std::string pdf =
        pdfWith({textPage({"Lemon Drizzle Loaf", "2 cups flour"}), textPage({"Two"})});
    for (std::size_t length = 0; length < pdf.size(); length += 37) {
        auto document = platform::PdfDocument::open(pdf.substr(0, length));
        if (!document)
            continue;
        for (int i = 0; i < document->pageCount(); ++i) {
            if (auto page = document->page(i)) {
                page->textLines();
                page->rendered(0.2, 122, 158);
            }
        }
    }
}

TEST(PdfDocument, CountsTenThousandPagesWithoutReadingThem) {
    const std::vector<PdfPageContent> pages(10000, PdfPageContent{});
    auto document = platform::PdfDocument::open(pdfWith(pages));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 10000);
    EXPECT_TRUE(document->page(9999));
}
