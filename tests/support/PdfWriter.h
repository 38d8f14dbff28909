#pragma once

// Small PDFs written from scratch for tests: pages of a given size with lines of Helvetica text
// (real PDF text that a reader extracts) and an optional grey picture filling the page (a scan).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A run of text whose baseline starts at x, y in PDF user space (points, origin bottom-left).
// The text is UTF-8 limited to what Windows-1252 can hold (ASCII, "•", "½", "°", …).
struct PdfText {
    double x = 72;
    double y = 720;
    double size = 12;
    std::string text;
    bool invisible = false; // text render mode 3: extractable but not drawn
};

// 8-bit grey pixels, rows top to bottom, drawn over the whole media box.
struct PdfGreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

struct PdfPageContent {
    std::array<double, 4> mediaBox{0, 0, 612, 792}; // x0, y0, x1, y1
    std::optional<std::array<double, 4>> cropBox;
    int rotate = 0;
    std::vector<PdfText> texts;
    std::optional<PdfGreyImage> image;
};

// The bytes of a PDF with these pages.
std::string pdfWith(const std::vector<PdfPageContent>& pages);

// A US Letter page with `lines` set one under the other from the top left, `size` points each.
PdfPageContent textPage(const std::vector<std::string>& lines, double size = 12);

} // namespace testing_support
