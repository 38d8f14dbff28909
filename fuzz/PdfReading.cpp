// libFuzzer target: arbitrary bytes through the PDF path of the document reader (opening, page
// boxes, text lines, drawing, reading order), short of text recognition, which is too slow to
// fuzz and reads only bitmaps that the drawing made.

#include "cuvo/document/ReadingOrder.h"
#include "cuvo/platform/PdfDocument.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace cuvo;

namespace {
constexpr int maximumPages = 12;
// Pages are drawn small: the drawing code runs the same, at a fraction of the cost.
constexpr double maximumSide = 200;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto document =
        platform::PdfDocument::open(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document)
        return 0;
    const int pages = std::min(document->pageCount(), maximumPages);
    for (int i = 0; i < pages; ++i) {
        auto page = document->page(i);
        if (!page)
            continue;
        const platform::Rect media = page->mediaBox();
        std::vector<document::ReadingOrder::Box> boxes;
        for (platform::PdfTextLine& line : page->textLines()) {
            if (media.width > 0 && media.height > 0)
                boxes.push_back(
                    {std::move(line.text), platform::Rect{(line.bounds.x - media.x) / media.width,
                                                          (line.bounds.y - media.y) / media.height,
                                                          line.bounds.width / media.width,
                                                          line.bounds.height / media.height}});
        }
        document::ReadingOrder::readingOrder(boxes);
        const double longer = std::max(media.width, media.height);
        if (longer > 0) {
            const double scale = std::min(maximumSide / longer, 2.5);
            const int width = static_cast<int>(scale * media.width);
            const int height = static_cast<int>(scale * media.height);
            if (width >= 1 && height >= 1)
                page->rendered(scale, width, height);
        }
    }
    return 0;
}
