#pragma once

// What cuvo-import says while it works: one line per step on standard error, when that is a
// terminal ("cuvo-import: downloading", "cuvo-import: page 2 of 3, recognising text"). The words
// for every importer's steps live here, so the subcommands word their progress alike.

#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"
#include "cuvo/web/RecipeImporter.h"

#include <functional>

namespace cuvo::apps::ImportProgress {

// Handlers for each importer's progress; empty when standard error is not a terminal.
std::function<void(web::RecipeImporter::FetchStep)> ofFetch();
document::DocumentTextReader::ProgressHandler ofReading();
std::function<void(const structuring::DocumentRecipeImporter::Progress&)> ofDocumentImport();

} // namespace cuvo::apps::ImportProgress
