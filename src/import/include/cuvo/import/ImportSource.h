#pragma once

// Which of the shared items an import reads: a link alone; else a file first (a PDF over
// pictures, several pictures together as the pages of one document), a web page with its HTML
// second, a web address last.

#include "cuvo/document/DocumentFile.h"
#include "cuvo/import/Importer.h"
#include "cuvo/import/SharedItem.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/platform/Url.h"

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace cuvo::import::ImportSource {

// The files that make the document, read, and what the sheet says about those left out.
struct Document {
    std::vector<document::DocumentFile> files;
    std::optional<std::string> notice;
};

// A web page: its address, and its HTML when the browser sent it.
struct Page {
    platform::Url address;
    std::optional<std::string> html;
    // Named by a link that another program sent (SharedLink), not by the user.
    bool fromLink = false;
    // Where its download may connect: public addresses only for a link's page, unless the user
    // allows more.
    Reach reach = Reach::anyAddress;
};

// A draft that a link carried whole.
struct CarriedDraft {
    model::RecipeDraft draft;
};

using Source = std::variant<Document, Page, CarriedDraft>;

// The source among `items`, the files read with ImportFile: the first link's page or draft; else,
// of the files whose type conforms to
// one of `supportedTypes`, those of the earliest such type win (every picture of it, in the
// order shared; of other types the first file that can be read); else the first page with HTML
// at a web address; else the first web address. A file that cannot be read is passed over.
// Nothing when no item can be imported, or the thread's cancellation flag is set. Throws
// RecipeImportError::fileTooLarge for a chosen file too large to import: the user learns that,
// not of another item.
std::optional<Source> choose(std::span<const SharedItem> items,
                             std::span<const platform::UTType> supportedTypes);

} // namespace cuvo::import::ImportSource
