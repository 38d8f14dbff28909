#pragma once

// Small PDFs written on the spot: pages of Helvetica text lines and, optionally, one photo-like
// image each.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace simple_pdf {

struct Photo {
    std::uint8_t r, g, b; // the tint of its texture
};

struct Page {
    std::vector<std::string> lines; // plain ASCII without parentheses or backslashes
    double fontSize = 20;
    std::optional<Photo> photo; // drawn below the text
};

inline std::string texturedRGB(const Photo& photo, int width, int height) {
    std::mt19937 random(photo.r * 65536u + photo.g * 256u + photo.b);
    std::uniform_int_distribution<int> shade(-60, 60);
    std::string pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        int d = shade(random);
        for (int channel : {photo.r, photo.g, photo.b})
            pixels += static_cast<char>(std::clamp(channel + d, 0, 255));
    }
    return pixels;
}

// A US-letter PDF (612 × 792 points) with the pages given.
inline std::string document(const std::vector<Page>& pages) {
    std::vector<std::string> objects(3); // 1 catalog, 2 page tree, 3 font
    std::string kids;
    for (const Page& page : pages) {
        std::string content = "BT /F1 " + std::to_string(page.fontSize) + " Tf\n";
        double y = 740;
        for (const std::string& line : page.lines) {
            content += "1 0 0 1 60 " + std::to_string(y) + " Tm (" + line + ") Tj\n";
            y -= page.fontSize * 1.6;
        }
        content += "ET\n";
        std::string resources = "/Font << /F1 3 0 R >>";
        if (page.photo) {
            int imageNumber = static_cast<int>(objects.size()) + 3;
            content += "q 400 0 0 260 100 " + std::to_string(y - 280) + " cm /Im1 Do Q\n";
            resources += " /XObject << /Im1 " + std::to_string(imageNumber) + " 0 R >>";
        }
        int pageNumber = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << " +
                          resources + " >> /Contents " + std::to_string(pageNumber + 1) +
                          " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "endstream");
        if (page.photo) {
            std::string pixels = texturedRGB(*page.photo, 200, 130);
            objects.push_back("<< /Type /XObject /Subtype /Image /Width 200 /Height 130 "
                              "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                              std::to_string(pixels.size()) + " >>\nstream\n" + pixels +
                              "\nendstream");
        }
        kids += std::to_string(pageNumber) + " 0 R ";
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace simple_pdf
