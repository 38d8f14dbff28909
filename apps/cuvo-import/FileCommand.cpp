// cuvo-import file PATH...: PDFs and images read into recipe drafts, as the share sheet reads a
// shared file; several are several recipes, and with --all each gives every recipe it holds. With
// --together, several files are the pages of one document in the order given, whatever their kinds:
// what is named on a command line is meant to be read, so unlike the sheet, which takes a PDF over
// pictures shared with it, nothing named is passed over.

#include "Batch.h"
#include "Command.h"
#include "Diagnostics.h"
#include "ImportProgress.h"
#include "InputFile.h"
#include "InputList.h"
#include "LineReader.h"
#include "Output.h"
#include "cuvo/import/ImportFile.h"
#include "cuvo/import/ImportRun.h"
#include "cuvo/import/StandardImporter.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/LanguageModel.h"
#include "cuvo/platform/UTType.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

namespace cuvo::apps {

namespace {

// Enough of standard input to tell a PDF or a picture from a list of files: a PDF's header may
// stand anywhere in its first kilobyte.
constexpr std::size_t sniffedBytes = 1024;

// Said whether or not standard error is a terminal: the user named the model and learns that
// it was left out.
void reportUnusedModel(const platform::LanguageModel& model,
                       const structuring::RecipeStructurer::Failure& failure) {
    std::string_view reason = failure.reason;
    if (reason.ends_with('.'))
        reason.remove_suffix(1);
    const std::string address = model.address();
    Diagnostics::say("the language model" + (address.empty() ? "" : " at " + address) +
                         " could not be used (" + std::string(reason) +
                         "); the recipe was read by the rules alone.",
                     failure.detail);
}

// What a run prints for `files`, read as the pages of one document.
std::string importLine(const CommandLine::Arguments& arguments,
                       std::vector<document::DocumentFile> files, std::string progressLabel) {
    import::StandardImporter::Options options = import::StandardImporter::optionsNaming(
        arguments.value("--language-model"), arguments.value("--model"));
    options.documentProgress = ImportProgress::ofDocumentImport(std::move(progressLabel));
    options.languageModelFailure =
        [model = options.languageModel](const structuring::RecipeStructurer::Failure& failure) {
            reportUnusedModel(*model, failure);
        };
    import::StandardImporter importer(std::move(options));
    const import::ImportSource::Document document{std::move(files), {}};
    if (!arguments.has("--all"))
        return Output::draftLine(arguments, import::ImportRun::run(document, importer).draft);
    // Every line is made before any is printed: a failure prints none of them.
    std::string lines;
    for (const import::ImportedDraft& read : import::ImportRun::runAll(document, importer))
        lines += Output::draftLine(arguments, read.draft);
    return lines;
}

// Whether standard input holds the document itself rather than a list of files: a PDF or a
// picture, or what is plainly no list (nothing at all, markup, binary bytes), which then fails
// as the one file it is.
bool holdsOneFile(LineReader& standardInput) {
    const std::string_view head = standardInput.head(sniffedBytes);
    if (head.empty() || head.find('\0') != std::string_view::npos)
        return true;
    if (platform::UTType::ofFile(head) != platform::UTType::data)
        return true;
    const std::size_t text = head.find_first_not_of(" \t\r\n");
    return text != std::string_view::npos && head[text] == '<';
}

document::DocumentFile standardInputFile(LineReader& standardInput) {
    // A file on standard input is refused unread when it is too large; a pipe, once read.
    import::ImportFile::checkSize(STDIN_FILENO);
    std::string data = standardInput.rest();
    if (data.size() > import::ImportFile::sizeLimit)
        throw model::RecipeImportError::fileTooLarge(data.size(), import::ImportFile::sizeLimit);
    platform::UTType type = import::ImportFile::type(data, {});
    return {std::move(data), std::move(type), "standard input"};
}

int runFile(const CommandLine::Arguments& arguments) {
    std::vector<std::string> operands = CommandLine::oneOrMoreOperands(arguments, "PATH");
    if (arguments.has("--together")) {
        Output::write(importLine(arguments, InputFile::documents(operands), {}));
        return Command::success;
    }

    InputList inputs(std::move(operands));
    if (inputs.hasStandardInputList() && holdsOneFile(inputs.standardInput()))
        inputs.takeStandardInputWhole();
    auto filesOf = [&inputs](const std::string& path) {
        if (path == InputFile::standardInput)
            return std::vector{standardInputFile(inputs.standardInput())};
        return InputFile::documents({path});
    };
    if (!inputs.isBatch()) {
        Output::write(importLine(arguments, filesOf(*inputs.next()), {}));
        return Command::success;
    }
    const bool allSucceeded = Batch::run([&]() -> std::optional<Batch::Job> {
        std::optional<std::string> path = inputs.next();
        if (!path)
            return std::nullopt;
        if (*path == InputFile::standardInput) {
            // Read here, where the inputs are read one at a time.
            return Batch::Job{*path, [&arguments, files = filesOf(*path), path = *path] {
                                  return importLine(arguments, files, path);
                              }};
        }
        return Batch::Job{*path, [&arguments, &filesOf, path = *path] {
                              return importLine(arguments, filesOf(path), path);
                          }};
    });
    return allSucceeded ? Command::success : Command::failure;
}

} // namespace

extern const Command fileCommand;
const Command fileCommand{
    .name = "file",
    .synopsis = "PATH... [--together] [--all] [--link] [--language-model URL] [--model NAME]",
    .summary = "Read the recipes in PDFs, screenshots, photos or text files.",
    .details =
        "PATH is a PDF, an image or a text file (.txt, .md), 200 MB at most. Each PATH is a\n"
        "recipe of its own; several are read on every core and printed in the order given, one\n"
        "line each, and one that fails gives the line {\"input\": PATH, \"error\": MESSAGE}.\n"
        "\"-\" is standard input: the PDF or image itself, or else a list of PATHs, one a line.\n"
        "With --together, the PATHs are the pages of one recipe, in the order given (\"-\":\n"
        "the one file on standard input): an image is one page, a PDF gives all its pages\n"
        "there, up to twelve pages in all.\n"
        "With --all, a document that holds several recipes (a cookbook's pages, two recipes\n"
        "side by side, a text file of collected recipes) prints one line per recipe, in the\n"
        "order of the document; without it, the document is one recipe.\n"
        "The text is read from the PDF, or recognised where a page has none, and structured by\n"
        "rules; the dish photo is cut from the first page that shows one, among the first\n"
        "three. Prints a recipe draft as JSON on one line, or with --link the cuvo://draft link\n"
        "that carries it. Progress goes to standard error when that is a terminal.\n"
        "When the rules leave the ingredients or the method empty, a language model is asked\n"
        "as well, if one is named: --language-model (or CUVO_LANGUAGE_MODEL_URL) gives the base\n"
        "address of an OpenAI-compatible server, such as http://127.0.0.1:8080/v1, and --model\n"
        "(or CUVO_LANGUAGE_MODEL) the model's name where the server needs one. A model that\n"
        "cannot be used is named on standard error, and the rules' draft is printed.\n"
        "Exit status: 0 on success, 1 when a file holds no text or cannot be read (the message\n"
        "names it), 2 for a wrong command line.\n",
    .options = {{"--together", "", "read the PATHs as the pages of one recipe"},
                {"--all", "", "print every recipe of a document, one line each"},
                {"--link", "", "print the draft link instead of the JSON"},
                {"--language-model", "URL", "the language model server's base address"},
                {"--model", "NAME", "the model to ask on that server"}},
    .run = runFile,
};

} // namespace cuvo::apps
