#pragma once

// What one import calls to turn its source into a draft: the engines behind it (documents,
// pages, downloads). StandardImporter is the system's own; tests give a fake. Every function
// but `cancel` runs on the importing thread and blocks until it is done.

#include "cuvo/document/DocumentFile.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/platform/Url.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::import {

// Which addresses a download may connect to.
enum class Reach {
    anyAddress,
    // Not loopback, private, link-local, shared or multicast ones: for pages that a link named,
    // which must not reach into the user's own network.
    publicAddresses,
};

// A draft, and what the user should know about how it was read (a language model that could not
// be used), in one sentence.
struct ImportedDraft {
    model::RecipeDraft draft;
    std::optional<std::string> notice;
};

class Importer {
public:
    virtual ~Importer() = default;

    // The file types the document importer takes, in the order they win over each other.
    virtual std::vector<platform::UTType> supportedTypes() const = 0;
    // One PDF, picture or text file, or several as the pages of one document in the order given.
    // Throws what the document importer throws.
    virtual ImportedDraft documentDraft(std::span<const document::DocumentFile> files) = 0;
    // Every recipe of the document, in document order, each with the notice of the read; one
    // draft, that of documentDraft, when the document holds one recipe. An importer that does not
    // tell recipes apart gives documentDraft's draft alone. Throws as documentDraft does.
    virtual std::vector<ImportedDraft>
    documentDrafts(std::span<const document::DocumentFile> files) {
        return {documentDraft(files)};
    }
    // The draft the page's HTML gives. Throws when it gives none.
    virtual model::RecipeDraft parse(std::string_view html, const platform::Url& pageURL) = 0;
    // Loads the draft's photo from its image address; never fails the import.
    virtual void loadImage(model::RecipeDraft& draft) = 0;
    // Downloads (and renders) the page and reads its draft, connecting only to addresses within
    // `reach`, the photo's included. Throws the transfer's error.
    virtual model::RecipeDraft fetchDraft(const platform::Url& address, Reach reach) = 0;
    // Called from another thread while an import may be under way: whatever it waits for gives
    // up soon. The thread's cancellation flag (platform::Cancellation) does the same for the
    // system's engines.
    virtual void cancel() {}
};

} // namespace cuvo::import
