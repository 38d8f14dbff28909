#pragma once

// One item shared with the sheet, as the front end knows it when the program starts: a file, a
// web page with its HTML as the browser extension sends it, or a web address. Building one reads
// nothing; the import reads files on its worker thread.

#include "cuvo/platform/UTType.h"
#include "cuvo/platform/Url.h"

#include <optional>
#include <string>
#include <variant>

namespace cuvo::share {

// A file on disk. Its type is told from its bytes, with its name as a hint where they say nothing.
struct SharedFile {
    std::string path;

    // A regular file that can be opened for reading.
    bool isReadable() const;
    // The type the file's first bytes show, with its name as the hint (structuring::ImportFile);
    // nothing when it is not a readable regular file.
    std::optional<platform::UTType> type() const;
    // What the document importer reads of the file: the whole file, or no bytes at all when its
    // bytes are not of a kind the importer reads (structuring::ImportFile::read). Nothing when it
    // cannot be read; throws model::RecipeImportError::fileTooLarge, before reading, for a file
    // too large to import.
    std::optional<std::string> contents() const;
};

// A page as the browser sends it. The address stays text: the import decides what it is worth.
struct SharedPage {
    std::string address;
    std::string html;
};

// A file, a page with its HTML, or an address (any scheme; the import takes web addresses only).
using SharedItem = std::variant<SharedFile, SharedPage, platform::Url>;

} // namespace cuvo::share
