#pragma once

// The text of a shared file, a PDF or an image, as text lines in reading order, with up to three
// page images carrying the rectangles of the text found on them. PDF pages give their own text;
// pages with (almost) none, and images, are read by text recognition.

#include "cuvo/document/PageImage.h"
#include "cuvo/document/TextLine.h"
#include "cuvo/platform/UTType.h"

#include <functional>
#include <string_view>
#include <vector>

namespace cuvo::document {

namespace DocumentTextReader {

struct Result {
    std::vector<TextLine> lines;  // all pages' lines, page after page
    std::vector<PageImage> pages; // for the pages at index 0, 1 and 2 that could be drawn
};

// Where a read has got to: page `page` (from 1) of `pageCount`; `recognizingText` while that
// page is read by text recognition.
struct Progress {
    int page = 0;
    int pageCount = 0;
    bool recognizingText = false;
};
using ProgressHandler = std::function<void(const Progress&)>;

// Reads `data`, a PDF when `type` conforms to PDF and an image otherwise.
// Throws CorruptFileError when the PDF cannot be opened or the image cannot be decoded, and
// TextRecognitionError when text recognition fails or the thread's cancellation flag
// (Cancellation::Scope) is set while it runs; a PDF's pages read so far are then discarded.
// A document without text gives empty lines, no error.
Result read(std::string_view data, const platform::UTType& type,
            const ProgressHandler& progress = {});

} // namespace DocumentTextReader

} // namespace cuvo::document
