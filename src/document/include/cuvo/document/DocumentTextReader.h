#pragma once

// The text of a shared file, a PDF, an image or a text file, as text lines in reading order,
// with up to three page images carrying the rectangles of the text found on them. PDF pages give
// their own text; pages with (almost) none, and images, are read by text recognition; a text
// file gives its lines and no page image. Several files shared together (photos of facing
// pages, a recipe in screenshots) are read as one document.

#include "cuvo/document/DocumentFile.h"
#include "cuvo/document/PageImage.h"
#include "cuvo/document/TextLine.h"
#include "cuvo/platform/UTType.h"

#include <functional>
#include <span>
#include <string>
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

// Reads `data`, a PDF when `type` conforms to PDF, text (PlainTextLines) when it conforms to
// plain text, and an image otherwise. Throws CorruptFileError when the PDF cannot be opened or
// the image cannot be decoded, PasswordProtectedError when the PDF is locked by a password,
// TextEncodingError when the text is not UTF-8, and TextRecognitionError when text recognition
// fails or the thread's cancellation flag (Cancellation::Scope) is set while it runs; a PDF's
// pages read so far are then discarded.
// A document without text gives empty lines, no error.
Result read(std::string_view data, const platform::UTType& type,
            const ProgressHandler& progress = {});

// Reads `files` (each typed as for `read`) as the pages of one document, in the order given: an
// image is one page, a PDF gives all its pages at its place. The bounds of one PDF hold for the
// whole read: pages after the twelfth are not read and only the first three pages get a page image;
// progress counts the pages over all files. One file reads as `read` reads it. Throws as `read`
// does; when several files are read, the error names the file that cannot be read, and every PDF is
// opened before any page is read, so a damaged one fails at once.
Result read(std::span<const DocumentFile> files, const ProgressHandler& progress = {});

} // namespace DocumentTextReader

} // namespace cuvo::document
