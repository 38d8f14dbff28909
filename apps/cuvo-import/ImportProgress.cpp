/*
 * Turns each importer's progress events into one-line messages on standard error, prefixed with
 * the program name and, in a batch, with the input's name. Each of the three public factories
 * checks once whether standard error is a terminal and returns an empty handler otherwise, so
 * callers get nothing to call when no one watches. The words overloads map fetch steps,
 * page-reading progress and document-import steps to fixed phrases.
 */
#include "ImportProgress.h"

#include "Command.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>

namespace cuvo::apps::ImportProgress {

namespace {

constexpr std::string_view downloading = "downloading";
constexpr std::string_view rendering = "rendering the page";
constexpr std::string_view loadingPhoto = "loading the photo";
constexpr std::string_view askingLanguageModel = "asking the language model";
constexpr std::string_view lookingForPhoto = "looking for the dish photo";
// Appended after the page count, hence its leading comma: "page 2 of 3, recognising text".
constexpr std::string_view recognisingText = ", recognising text";

bool shown() {
    return ::isatty(STDERR_FILENO) == 1;
}

// The whole line is built first and written in one fwrite call, so another thread's stdio writes
// to stderr cannot split it.
void say(std::string_view step, std::string_view input = {}) {
    std::string line = std::string(Command::programName) + ": ";
    if (!input.empty())
        line += std::string(input) + ": ";
    line += std::string(step) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string_view words(web::RecipeImporter::FetchStep step) {
    switch (step) {
    case web::RecipeImporter::FetchStep::downloading:
        return downloading;
    case web::RecipeImporter::FetchStep::rendering:
        return rendering;
    case web::RecipeImporter::FetchStep::loadingPhoto:
        return loadingPhoto;
    }
    // Reached only for a value outside the enumerators; an empty step leaves just the prefix.
    return {};
}

std::string words(const document::DocumentTextReader::Progress& at) {
    return "page " + std::to_string(at.page) + " of " + std::to_string(at.pageCount) +
           std::string(at.recognizingText ? recognisingText : "");
}

// A document import's reading steps use the same page wording as ofReading, so the lines command
// and the others word pages alike.
std::string words(const structuring::DocumentRecipeImporter::Progress& progress) {
    using Step = structuring::DocumentRecipeImporter::Progress::Step;
    switch (progress.step) {
    case Step::reading:
        return words(progress.reading);
    case Step::askingLanguageModel:
        return std::string(askingLanguageModel);
    case Step::lookingForPhoto:
        return std::string(lookingForPhoto);
    }
    // As above, only for a step outside the enumerators.
    return {};
}

} // namespace

std::function<void(web::RecipeImporter::FetchStep)> ofFetch(std::string input) {
    if (!shown())
        return {};
    return [input = std::move(input)](web::RecipeImporter::FetchStep step) {
        say(words(step), input);
    };
}

document::DocumentTextReader::ProgressHandler ofReading() {
    if (!shown())
        return {};
    return [](const document::DocumentTextReader::Progress& at) { say(words(at)); };
}

std::function<void(const structuring::DocumentRecipeImporter::Progress&)>
ofDocumentImport(std::string input) {
    if (!shown())
        return {};
    return
        [input = std::move(input)](const structuring::DocumentRecipeImporter::Progress& progress) {
            say(words(progress), input);
        };
}

} // namespace cuvo::apps::ImportProgress
