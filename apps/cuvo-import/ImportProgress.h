#pragma once

// What cuvo-import says while it works: one line per step on standard error, when that is a
// terminal ("cuvo-import: downloading", "cuvo-import: page 2 of 3, recognising text"). The words
// for every importer's steps live here, so the subcommands word their progress alike.

#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"
#include "cuvo/web/RecipeImporter.h"

#include <functional>
#include <string>

namespace cuvo::apps::ImportProgress {

// Handlers for each importer's progress; empty when standard error is not a terminal. An input of
// a batch names itself before its steps ("cuvo-import: a.pdf: page 1 of 2").
std::function<void(web::RecipeImporter::FetchStep)> ofFetch(std::string input = {});
document::DocumentTextReader::ProgressHandler ofReading();
std::function<void(const structuring::DocumentRecipeImporter::Progress&)>
ofDocumentImport(std::string input = {});

} // namespace cuvo::apps::ImportProgress
