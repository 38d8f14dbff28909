#include "cuvo/import/ImportSource.h"

#include "cuvo/import/ImportFile.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/web/PageAddress.h"

#include <system_error>
#include <utility>

namespace cuvo::import::ImportSource {

namespace {

// Of several documents of one kind only one is read: the sheet says which.
std::string firstDocumentNotice(const std::string& name, std::size_t shared, bool firstShared,
                                const platform::UTType& type) {
    const std::string count =
        std::to_string(shared) + (type.conforms(platform::UTType::pdf) ? " PDFs" : " files");
    if (firstShared)
        return "Reading the first of " + count + ": " + name + ".";
    return "Reading " + name + ", the first of " + count + " that could be opened.";
}

struct TypedFile {
    const SharedFile* file;
    platform::UTType type;
};

std::optional<Document> sharedDocument(std::span<const SharedItem> items,
                                       std::span<const platform::UTType> supportedTypes) {
    // Each file's type, told once; a file that cannot be read has none and is passed over.
    std::vector<TypedFile> files;
    for (const auto& item : items) {
        if (platform::Cancellation::isRequested())
            return std::nullopt;
        if (const auto* file = std::get_if<SharedFile>(&item)) {
            try {
                files.push_back({file, ImportFile::type(file->path)});
            } catch (const std::system_error&) {
            }
        }
    }
    // The importer's order of types decides, not the order the files were shared in: a PDF
    // shared with pictures wins over them. Pictures shared together are the pages of one
    // document, in the order shared (facing cookbook pages, a recipe in screenshots); a PDF is a
    // document of its own, so of several PDFs the first that can be read is taken.
    for (const auto& supported : supportedTypes) {
        const bool pages = supported.conforms(platform::UTType::image);
        Document document;
        std::size_t shared = 0;
        bool firstShared = false;
        for (const auto& [file, type] : files) {
            if (platform::Cancellation::isRequested())
                return std::nullopt;
            if (!type.conforms(supported))
                continue;
            ++shared;
            if (!pages && !document.files.empty())
                continue; // counted only, for the notice
            try {
                document::DocumentFile read = ImportFile::read(file->path);
                read.type = supported;
                document.files.push_back(std::move(read));
                firstShared = firstShared || shared == 1;
            } catch (const std::system_error&) {
            }
        }
        if (document.files.empty())
            continue;
        if (!pages && shared > 1)
            document.notice =
                firstDocumentNotice(document.files.front().name, shared, firstShared, supported);
        return document;
    }
    return std::nullopt;
}

std::optional<Page> sharedPage(std::span<const SharedItem> items) {
    // Only web pages: a local page's address would lead the import to local files.
    for (const auto& item : items)
        if (const auto* page = std::get_if<SharedPage>(&item))
            if (auto address = web::PageAddress::fromUserText(page->address))
                return Page{std::move(*address), page->html};
    // Only web addresses: a local file address must not read files into the draft.
    for (const auto& item : items)
        if (const auto* address = std::get_if<platform::Url>(&item);
            address && address->isWebAddress())
            return Page{*address, std::nullopt};
    return std::nullopt;
}

} // namespace

std::optional<Source> choose(std::span<const SharedItem> items,
                             std::span<const platform::UTType> supportedTypes) {
    for (const auto& item : items)
        if (const auto* link = std::get_if<SharedLink>(&item)) {
            if (const auto* carried = std::get_if<model::ReceivedLink::Draft>(&link->content))
                return CarriedDraft{carried->draft};
            return Page{std::get<model::ReceivedLink::Import>(link->content).page, std::nullopt,
                        true,
                        link->mayReachLocalNetwork ? Reach::anyAddress : Reach::publicAddresses};
        }
    if (auto document = sharedDocument(items, supportedTypes))
        return std::move(*document);
    if (platform::Cancellation::isRequested())
        return std::nullopt;
    if (auto page = sharedPage(items))
        return std::move(*page);
    return std::nullopt;
}

} // namespace cuvo::import::ImportSource
