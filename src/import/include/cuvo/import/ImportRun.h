#pragma once

// One import, from the shared items to the draft that the sheet shows and "Save" hands over.
// Every front end runs its imports here: the sheet, cuvo-import, cuvo-save.

#include "cuvo/import/ImportSource.h"
#include "cuvo/import/Importer.h"
#include "cuvo/import/SharedItem.h"

#include <span>
#include <vector>

namespace cuvo::import::ImportRun {

// What a run fails with when nothing shared can be imported.
inline constexpr const char* noPageMessage = "Couldn’t find a web page to import.";

// Shown with what a link that another program sent brought: the user did not choose it.
inline constexpr const char* linkNotice =
    "A link opened this recipe. Save it only if you meant to keep it.";

struct Options {
    // Whether the run may go to the network: a page whose HTML gives no complete recipe is then
    // downloaded, and a complete one gets its photo. Without it, a page gives what its HTML gives.
    bool network = true;
};

// The draft of `source`:
// - a document: the importer's draft of its files, with the source's notice before the
//   importer's; a file of a type the importer does not read is refused first
//   (RecipeImportError::unsupportedFile for one file; a sentence naming it of several);
// - a page with HTML: the draft its HTML gives when that is complete, with its photo; else the
//   downloaded page's draft (the HTML's error is not shown: the download's is);
// - a page without HTML: the downloaded page's draft;
// - a draft a link carried: that draft.
// What a link brought comes with linkNotice. A draft with neither ingredients nor steps fails the
// run: RecipeImportError::noRecipeFound for a page or a link, noRecipeFoundInFile for a document.
// The draft comes as model::DraftBounds::checked gives it, without control characters; one past
// its bounds fails the run (RecipeImportError::draftTooLarge). Throws what
// the importer throws, and platform::Cancellation::Cancelled when the thread's cancellation flag
// is set between steps.
ImportedDraft run(const ImportSource::Source& source, Importer& importer, Options options = {});

// The draft of the source that ImportSource::choose finds among `items`. Throws a
// std::runtime_error with noPageMessage when there is none, and as the form above does.
ImportedDraft run(std::span<const SharedItem> items, Importer& importer, Options options = {});

// Every recipe of `source`, in document order: a document's, each as the importer tells them
// apart (Importer::documentDrafts), each with the notices the form above gives; the one draft of
// a page or a link. Fails as the form above does when a draft has neither ingredients nor steps
// or is past the bounds.
std::vector<ImportedDraft> runAll(const ImportSource::Source& source, Importer& importer,
                                  Options options = {});

// Every recipe (with `every`; else the one draft of the form of `run` above) of the source
// that ImportSource::choose finds among `items`. Throws as `run` does.
std::vector<ImportedDraft> runAll(std::span<const SharedItem> items, Importer& importer,
                                  Options options = {}, bool every = true);

} // namespace cuvo::import::ImportRun
