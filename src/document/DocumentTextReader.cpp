#include "cuvo/document/DocumentTextReader.h"

#include "PictureTextReader.h"
#include "cuvo/document/CorruptFileError.h"
#include "cuvo/document/ImageProcessing.h"
#include "cuvo/document/PasswordProtectedError.h"
#include "cuvo/document/PlainTextLines.h"
#include "cuvo/document/ReadingOrder.h"
#include "cuvo/document/TextEncodingError.h"
#include "cuvo/platform/PdfDocument.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace cuvo::document {

namespace DocumentTextReader {
namespace {

using ReadingOrder::Box;

// Images are decoded with their longer side at most this many pixels: a 12-megapixel photo or a
// long phone screenshot whole, so that text recognition sees small marks (fractions, bullets)
// sharp; it reads at a size of its own choosing.
constexpr int maximumImagePixelSize = 6000;
// Pages after these are not read.
constexpr int maximumPages = 12;
// Only pages at an index up to this one get a page image.
constexpr int lastPageWithImage = 2;
// A page whose text has no more characters than this is taken for a scan and read by OCR.
constexpr std::size_t scannedPageCharacters = 40;
// Pages are drawn at this many pixels per point, unless the longer side would exceed
// maximumRenderedSide pixels.
constexpr double renderScale = 2.5;
constexpr double maximumRenderedSide = 2500;
// Points per inch: a page drawn at s pixels per point has a resolution of s × 72.
constexpr double pointsPerInch = 72;
// Images carry no trustworthy resolution: text recognition estimates it from the type.
constexpr int unknownResolution = 0;

// Text recognition starts lazily, once per read: PDFs with text never pay for loading it.
class Recognition {
public:
    // The boxes of the lines read from `image`, which is turned upright when it lay on its side.
    std::vector<Box> recognize(platform::Bitmap& image, int pixelsPerInch) {
        if (!reader_)
            reader_.emplace();
        PictureTextReader::Result page = reader_->read(image, pixelsPerInch);
        if (page.quarterTurns != 0)
            image = image.turned(page.quarterTurns);
        std::vector<Box> boxes;
        for (PictureTextReader::Line& line : page.lines) {
            // Spaces and tabs only: a newline inside the reading stays.
            std::string text = platform::Text::trimmed(line.text);
            if (text.empty())
                continue;
            boxes.push_back(Box{std::move(text), line.rect, line.uncertainAmount});
        }
        return boxes;
    }

private:
    std::optional<PictureTextReader> reader_;
};

std::vector<platform::Rect> rectsOf(const std::vector<Box>& boxes) {
    std::vector<platform::Rect> rects;
    rects.reserve(boxes.size());
    for (const Box& box : boxes)
        rects.push_back(box.rect);
    return rects;
}

// The lines of the document's page `page`, after those of the pages before.
void append(std::vector<TextLine>& lines, std::vector<TextLine> more, int page) {
    for (TextLine& line : more)
        line.page = page;
    lines.insert(lines.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
}

// The page's media box drawn onto white: 2.5 pixels per point, the longer side at most 2500.
std::optional<platform::Bitmap> render(const platform::PdfPage& page) {
    const platform::Rect box = page.mediaBox();
    double scale = renderScale;
    const double longerSide = std::max(box.width, box.height);
    if (longerSide > 1)
        scale = std::min(maximumRenderedSide / longerSide, renderScale);
    const double width = std::trunc(scale * box.width);
    const double height = std::trunc(scale * box.height);
    if (!(width >= 1) || !(height >= 1))
        return std::nullopt;
    return page.rendered(scale, static_cast<int>(width), static_cast<int>(height));
}

int pixelsPerInchOf(const platform::PdfPage& page, const platform::Bitmap& image) {
    const platform::Rect box = page.mediaBox();
    const double scale = box.width > 0 ? image.width / box.width : renderScale;
    return static_cast<int>(std::lround(scale * pointsPerInch));
}

// The page's text lines as boxes in normalised page coordinates, relative to the media box.
std::vector<Box> textBoxes(const platform::PdfPage& page) {
    const platform::Rect media = page.mediaBox();
    if (!(media.width > 0) || !(media.height > 0))
        return {};
    std::vector<Box> boxes;
    for (platform::PdfTextLine& line : page.textLines()) {
        std::string text = platform::Text::trimmedIncludingNewlines(line.text);
        if (text.empty())
            continue;
        const platform::Rect& l = line.bounds;
        boxes.push_back(
            Box{std::move(text), platform::Rect{(l.minX() - media.minX()) / media.width,
                                                (l.minY() - media.minY()) / media.height,
                                                l.width / media.width, l.height / media.height}});
    }
    return boxes;
}

std::size_t characterCount(const std::vector<Box>& boxes) {
    std::size_t count = 0;
    for (const Box& box : boxes)
        count += platform::Text::characterCount(box.text);
    return count;
}

// Reads the document's pages as pages `first`, `first + 1`, … of a read of `total` pages, as
// many as fit; gives the index of the read's next page.
int readPages(const platform::PdfDocument& document, int first, int total, Recognition& recognition,
              const ProgressHandler& progress, Result& result) {
    const int pageCount = std::min(document.pageCount(), total - first);
    for (int i = 0; i < pageCount; ++i) {
        const int index = first + i;
        std::optional<platform::PdfPage> page = document.page(i);
        if (!page)
            continue;
        std::vector<Box> boxes = textBoxes(*page);
        if (characterCount(boxes) <= scannedPageCharacters) {
            if (progress)
                progress(Progress{index + 1, total, true});
            std::optional<platform::Bitmap> image = render(*page);
            if (!image)
                continue;
            std::vector<Box> recognized =
                recognition.recognize(*image, pixelsPerInchOf(*page, *image));
            append(result.lines, ReadingOrder::readingOrder(recognized), index);
            if (index <= lastPageWithImage)
                result.pages.push_back(PageImage{std::move(*image), rectsOf(recognized), index});
        } else {
            if (progress)
                progress(Progress{index + 1, total, false});
            append(result.lines, ReadingOrder::readingOrder(boxes), index);
            if (index <= lastPageWithImage) {
                if (std::optional<platform::Bitmap> image = render(*page))
                    result.pages.push_back(PageImage{std::move(*image), rectsOf(boxes), index});
            }
        }
    }
    return first + std::max(pageCount, 0);
}

// Why a PDF does not open, named after `fileName` when one is given: a password the user can
// remove, or damage.
[[noreturn]] void throwUnopenedPDF(std::string_view data, std::optional<std::string> fileName) {
    if (platform::PdfDocument::needsPassword(data))
        throw fileName ? PasswordProtectedError(*fileName) : PasswordProtectedError();
    throw fileName ? CorruptFileError(*fileName) : CorruptFileError();
}

Result readPDF(std::string_view data, Recognition& recognition, const ProgressHandler& progress) {
    std::optional<platform::PdfDocument> document = platform::PdfDocument::open(data);
    if (!document)
        throwUnopenedPDF(data, std::nullopt);
    Result result;
    readPages(*document, 0, std::min(document->pageCount(), maximumPages), recognition, progress,
              result);
    return result;
}

// One file, read with the recognition of the whole read.
Result readFile(std::string_view data, const platform::UTType& type, Recognition& recognition,
                const ProgressHandler& progress) {
    if (type.conforms(platform::UTType::pdf))
        return readPDF(data, recognition, progress);
    if (type.conforms(platform::UTType::plainText)) {
        // NULs are no text either: UTF-16 and binary files hold them.
        if (!platform::Text::isWellFormed(data) || data.find('\0') != std::string_view::npos)
            throw TextEncodingError();
        if (progress)
            progress(Progress{1, 1, false});
        return Result{PlainTextLines::lines(data), {}};
    }

    std::optional<platform::Bitmap> image = ImageProcessing::image(data, maximumImagePixelSize);
    if (!image)
        throw CorruptFileError();
    if (progress)
        progress(Progress{1, 1, true});
    std::vector<Box> boxes = recognition.recognize(*image, unknownResolution);
    Result result;
    result.lines = ReadingOrder::readingOrder(boxes);
    result.pages.push_back(PageImage{std::move(*image), rectsOf(boxes)});
    return result;
}

} // namespace

Result read(std::string_view data, const platform::UTType& type, const ProgressHandler& progress) {
    Recognition recognition;
    return readFile(data, type, recognition, progress);
}

Result read(std::span<const DocumentFile> files, const ProgressHandler& progress) {
    const auto named = [&](const DocumentFile& file) {
        return files.size() > 1 ? std::optional<std::string>(file.name) : std::nullopt;
    };
    // The PDFs are opened first, so that the read's page count is known from its first page.
    std::vector<std::optional<platform::PdfDocument>> documents;
    int total = 0;
    for (const DocumentFile& file : files) {
        if (!file.type.conforms(platform::UTType::pdf)) {
            documents.emplace_back();
            total = std::min(total + 1, maximumPages);
            continue;
        }
        documents.push_back(platform::PdfDocument::open(file.data));
        if (!documents.back())
            throwUnopenedPDF(file.data, named(file));
        total = std::min(total + documents.back()->pageCount(), maximumPages);
    }

    Recognition recognition;
    Result result;
    int next = 0; // the index of the read's next page
    for (std::size_t i = 0; i < files.size() && next < total; ++i) {
        if (documents[i]) {
            next = readPages(*documents[i], next, total, recognition, progress, result);
            continue;
        }
        ProgressHandler asPageOfAll;
        if (progress)
            asPageOfAll = [&](const Progress& at) {
                progress(Progress{next + at.page, total, at.recognizingText});
            };
        Result page;
        try {
            page = readFile(files[i].data, files[i].type, recognition, asPageOfAll);
        } catch (const CorruptFileError&) {
            if (files.size() > 1)
                throw CorruptFileError(files[i].name);
            throw;
        } catch (const TextEncodingError&) {
            if (files.size() > 1)
                throw TextEncodingError(files[i].name);
            throw;
        }
        append(result.lines, std::move(page.lines), next);
        if (next <= lastPageWithImage)
            for (PageImage& image : page.pages) {
                image.page = next;
                result.pages.push_back(std::move(image));
            }
        ++next;
    }
    return result;
}

} // namespace DocumentTextReader

} // namespace cuvo::document
