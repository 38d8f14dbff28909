/*
 * Builds a PDF 1.4 file as one string. Objects are collected in order and then written with a
 * cross-reference table of their byte offsets. Each page gets Helvetica text through literal,
 * which re-encodes UTF-8 for the font, and optionally a grey image scaled over its media box.
 * Object numbers come from each object's position in the list, so the page tree refers to objects
 * added after it.
 */
#include "PdfWriter.h"

#include <cstdio>
#include <map>
#include <sstream>

namespace testing_support {
namespace {

// Fixed four decimals: 612 becomes "612.0000".
std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return buffer;
}

std::string rectArray(const std::array<double, 4>& r) {
    return "[" + number(r[0]) + " " + number(r[1]) + " " + number(r[2]) + " " + number(r[3]) + "]";
}

// UTF-8 to Windows-1252 (the font's WinAnsiEncoding), as a PDF literal string.
std::string literal(const std::string& utf8) {
    static const std::map<char32_t, unsigned char> windows1252 = {
        {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x2018, 0x91},
        {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x20AC, 0x80}};
    std::string out = "(";
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        char32_t cp;
        int length;
        if (c < 0x80) {
            cp = c, length = 1;
        } else if ((c >> 5) == 6) {
            cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F), length = 2;
        } else if ((c >> 4) == 14) {
            cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F),
            length = 3;
        } else {
            // Lead bytes of longer sequences skip four bytes and give "?".
            cp = '?', length = 4;
        }
        i += length;
        unsigned char byte = '?';
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
            byte = static_cast<unsigned char>(cp);
        else if (auto it = windows1252.find(cp); it != windows1252.end())
            byte = it->second;
        if (byte == '(' || byte == ')' || byte == '\\')
            out += '\\';
        out += static_cast<char>(byte);
    }
    return out + ")";
}

} // namespace

std::string pdfWith(const std::vector<PdfPageContent>& pages) {
    // Catalog is object 1, page tree 2 and font 3. The page tree stays empty until every page
    // object number is known.
    std::vector<std::string> objects; // objects[n - 1] is object n
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back(""); // the page tree, filled in below
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
    std::string kids;
    for (const PdfPageContent& page : pages) {
        const auto& m = page.mediaBox;
        std::string content;
        std::string resources = "/Font << /F1 3 0 R >>";
        if (page.image) {
            const PdfGreyImage& image = *page.image;
            objects.push_back(
                "<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                " /Height " + std::to_string(image.height) +
                " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
                std::to_string(image.pixels.size()) + " >>\nstream\n" +
                std::string(image.pixels.begin(), image.pixels.end()) + "\nendstream");
            // The image was just appended, so the list size is its object number: 4 for the first
            // page.
            resources += " /XObject << /Im1 " + std::to_string(objects.size()) + " 0 R >>";
            // The matrix maps the image's unit square onto the media box. For 0 0 612 792 it
            // scales by 612 and 792 and moves by 0 and 0.
            content += "q " + number(m[2] - m[0]) + " 0 0 " + number(m[3] - m[1]) + " " +
                       number(m[0]) + " " + number(m[1]) + " cm /Im1 Do Q\n";
        }
        for (const PdfText& text : page.texts)
            content += std::string("BT ") + (text.invisible ? "3 Tr " : "") + "/F1 " +
                       number(text.size) + " Tf " + number(text.x) + " " + number(text.y) + " Td " +
                       literal(text.text) + " Tj ET\n";
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "\nendstream");
        // With an image, the first page's content is object 5 and its page object 6; without one,
        // 4 and 5.
        const std::size_t contents = objects.size();
        std::string dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox " + rectArray(m) +
                                 " /Resources << " + resources + " >> /Contents " +
                                 std::to_string(contents) + " 0 R";
        if (page.cropBox)
            dictionary += " /CropBox " + rectArray(*page.cropBox);
        if (page.rotate)
            dictionary += " /Rotate " + std::to_string(page.rotate);
        objects.push_back(dictionary + " >>");
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

    // The file header, written first so object offsets count from the start of the file.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before appending, so it points at the object's "N 0 obj" line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Entry 0 is the head of the free list, and /Size counts it too.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        // Each entry is exactly 20 bytes: a ten-digit offset, a five-digit generation, "n", a
        // blank and a newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

PdfPageContent textPage(const std::vector<std::string>& lines, double size) {
    PdfPageContent page;
    // Starts 72 points below the top of a 792-point page. Lines are 1.5 × size apart: at 12
    // points, y is 720, 702, 684, and so on.
    double y = 792 - 72;
    for (const std::string& line : lines) {
        page.texts.push_back(PdfText{72, y, size, line});
        y -= size * 1.5;
    }
    return page;
}

} // namespace testing_support
