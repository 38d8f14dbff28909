#include "cuvo/import/ImportRun.h"

#include "cuvo/model/DraftBounds.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Cancellation.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>

namespace cuvo::import::ImportRun {

namespace {

// Notices about one draft, in the order they arose.
std::optional<std::string> joined(std::optional<std::string> first,
                                  std::optional<std::string> second) {
    if (first && second)
        return *first + "\n" + *second;
    return first ? first : second;
}

// A document named for import that holds a file the importer does not read is refused before
// anything is read: the user learns which.
void checkTypes(const ImportSource::Document& document,
                std::span<const platform::UTType> supported) {
    for (const document::DocumentFile& file : document.files) {
        const bool readable = std::ranges::any_of(
            supported, [&](const platform::UTType& type) { return file.type.conforms(type); });
        if (readable)
            continue;
        if (document.files.size() == 1)
            throw model::RecipeImportError::unsupportedFile();
        throw std::runtime_error(file.name + " is neither a PDF, an image nor a text file.");
    }
}

ImportedDraft pageDraft(const ImportSource::Page& page, Importer& importer, Options options) {
    if (page.html) {
        if (!options.network)
            return {importer.parse(*page.html, page.address), std::nullopt};
        std::optional<model::RecipeDraft> parsed;
        try {
            parsed = importer.parse(*page.html, page.address);
        } catch (const platform::Cancellation::Cancelled&) {
            throw;
        } catch (...) {
            // A page whose HTML gives no recipe is downloaded instead; its error is not shown.
        }
        if (parsed && parsed->isComplete()) {
            try {
                importer.loadImage(*parsed);
            } catch (...) {
                // Loading the photo never fails the import; the draft keeps what it had.
            }
            platform::Cancellation::throwIfRequested();
            return {std::move(*parsed), std::nullopt};
        }
        platform::Cancellation::throwIfRequested();
    }
    return {importer.fetchDraft(page.address, page.reach), std::nullopt};
}

// A draft to offer: with ingredients or steps, within the bounds. A title alone is no recipe:
// nothing is offered for saving.
void check(ImportedDraft& read, const ImportSource::Source& source) {
    if (read.draft.ingredients.empty() && read.draft.steps.empty())
        throw std::holds_alternative<ImportSource::Document>(source)
            ? model::RecipeImportError::noRecipeFoundInFile()
            : model::RecipeImportError::noRecipeFound();
    read.draft = model::DraftBounds::checked(std::move(read.draft));
}

// `supported`: the importer's types, asked once per run; `every`: every recipe of a document.
std::vector<ImportedDraft> runOf(const ImportSource::Source& source, Importer& importer,
                                 Options options, std::span<const platform::UTType> supported,
                                 bool every) {
    platform::Cancellation::throwIfRequested();
    std::vector<ImportedDraft> read;
    if (const auto* document = std::get_if<ImportSource::Document>(&source)) {
        checkTypes(*document, supported);
        if (every)
            read = importer.documentDrafts(document->files);
        else
            read.push_back(importer.documentDraft(document->files));
        for (ImportedDraft& draft : read)
            draft.notice = joined(document->notice, std::move(draft.notice));
    } else if (const auto* page = std::get_if<ImportSource::Page>(&source)) {
        read.push_back(pageDraft(*page, importer, options));
        if (page->fromLink)
            read.back().notice = linkNotice;
    } else {
        read.push_back({std::get<ImportSource::CarriedDraft>(source).draft, linkNotice});
    }
    if (read.empty())
        throw model::RecipeImportError::noRecipeFoundInFile();
    for (ImportedDraft& draft : read)
        check(draft, source);
    return read;
}

} // namespace

ImportedDraft run(const ImportSource::Source& source, Importer& importer, Options options) {
    return std::move(runOf(source, importer, options, importer.supportedTypes(), false).front());
}

ImportedDraft run(std::span<const SharedItem> items, Importer& importer, Options options) {
    return std::move(runAll(items, importer, options, false).front());
}

std::vector<ImportedDraft> runAll(const ImportSource::Source& source, Importer& importer,
                                  Options options) {
    return runOf(source, importer, options, importer.supportedTypes(), true);
}

std::vector<ImportedDraft> runAll(std::span<const SharedItem> items, Importer& importer,
                                  Options options, bool every) {
    const std::vector<platform::UTType> types = importer.supportedTypes();
    const std::optional<ImportSource::Source> source = ImportSource::choose(items, types);
    platform::Cancellation::throwIfRequested();
    if (!source)
        throw std::runtime_error(noPageMessage);
    return runOf(*source, importer, options, types, every);
}

} // namespace cuvo::import::ImportRun
