#pragma once

// A PDF document opened from bytes, read through MuPDF: its pages, their media boxes, their text
// line by line with each line's bounds, and drawing a page into a bitmap.
//
// Page space: points, origin at the top-left corner of the page as it is displayed, y growing
// downward. The media box and every text line's bounds are given in that one space, so a line's
// place on the page is its bounds relative to the media box.

#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/Rect.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::platform {

// One line of a page's text as the PDF lays it out, with its bounds in page space.
struct PdfTextLine {
    std::string text;
    Rect bounds;
};

class PdfPage;

class PdfDocument {
public:
    // The document in `data` (copied); nothing when the bytes are not a PDF that can be read:
    // damaged beyond repair, repaired into a document without pages, or locked by a password
    // other than the empty one.
    static std::optional<PdfDocument> open(std::string_view data);
    // Whether `data` is a PDF that is locked by a password other than the empty one: the reason
    // `open` gives nothing that a user can do something about.
    static bool needsPassword(std::string_view data);

    int pageCount() const;
    // The page at `index` (from 0); nothing when it cannot be loaded.
    std::optional<PdfPage> page(int index) const;

    struct Impl;

private:
    explicit PdfDocument(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

class PdfPage {
public:
    ~PdfPage();
    PdfPage(PdfPage&&) noexcept;
    PdfPage& operator=(PdfPage&&) noexcept;
    PdfPage(const PdfPage&) = delete;
    PdfPage& operator=(const PdfPage&) = delete;

    // The media box in page space. A page whose media box is missing or unreadable has the
    // 612 × 792 point default that PDF readers use.
    Rect mediaBox() const;

    // The page's text, one entry per line in the document's own order, with its bounds in page
    // space. Empty when the page has no text or its text cannot be read.
    std::vector<PdfTextLine> textLines() const;

    // The media box drawn at `scale` pixels per point onto an opaque white bitmap of
    // `width` × `height` pixels (the media box's top-left corner at pixel 0, 0). Nothing when
    // the size is not positive or drawing fails.
    std::optional<Bitmap> rendered(double scale, int width, int height) const;

private:
    friend class PdfDocument;
    struct Handle;
    explicit PdfPage(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

} // namespace cuvo::platform
