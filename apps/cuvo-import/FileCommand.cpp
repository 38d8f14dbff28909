// cuvo-import file PATH...: a PDF or image read into a recipe draft, as the share sheet reads a
// shared file. Several files are the pages of one document in the order given, whatever their
// kinds: what is named on a command line is meant to be read, so unlike the sheet, which takes a
// PDF over pictures shared with it, nothing named is passed over.

#include "Command.h"
#include "Diagnostics.h"
#include "DocumentFiles.h"
#include "ImportProgress.h"
#include "Output.h"
#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/ImportLink.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/LanguageModel.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cuvo::apps {

namespace {

bool isSupported(const platform::UTType& type) {
    const auto& supported = structuring::DocumentRecipeImporter::supportedTypes();
    return std::any_of(supported.begin(), supported.end(),
                       [&](const platform::UTType& candidate) { return type.conforms(candidate); });
}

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

int runFile(const CommandLine::Arguments& arguments) {
    const std::vector<DocumentFiles::NamedFile> files =
        DocumentFiles::read(CommandLine::oneOrMoreOperands(arguments, "PATH"));
    for (const DocumentFiles::NamedFile& file : files) {
        if (isSupported(file.type))
            continue;
        if (files.size() == 1)
            throw model::RecipeImportError::unsupportedFile();
        throw std::runtime_error(file.name + " is neither a PDF nor an image.");
    }

    structuring::DocumentRecipeImporter::Options options;
    options.languageModel = platform::namedLanguageModel(arguments.value("--language-model"),
                                                         arguments.value("--model"));
    options.progress = ImportProgress::ofDocumentImport();

    structuring::DocumentRecipeImporter::Result read =
        structuring::DocumentRecipeImporter::draft(DocumentFiles::forReader(files), options);
    if (read.languageModelFailure)
        reportUnusedModel(*options.languageModel, *read.languageModelFailure);
    // A file has no address to hand over: the link carries the whole draft.
    Output::draft(
        arguments, read.draft,
        [](const model::RecipeDraft& draft) {
            return model::ImportLink::url(draft, document::ImageProcessing::reencodedJpeg);
        },
        "The draft could not be put into a link.");
    return Command::success;
}

} // namespace

extern const Command fileCommand;
const Command fileCommand{
    .name = "file",
    .synopsis = "PATH... [--link] [--language-model URL] [--model NAME]",
    .summary = "Read the recipe in a PDF, screenshots or photos.",
    .details =
        "PATH is a PDF or an image (\"-\" reads standard input). Several are read as the pages\n"
        "of one document, in the order given: an image is one page, a PDF gives all its pages\n"
        "there, up to twelve pages in all. The text is read from the PDF, or recognised where\n"
        "a page has none, and structured by rules; the dish photo is cut from the first page\n"
        "that shows one, among the first three. Prints one recipe draft as JSON on one line, or\n"
        "with --link the cuvo://draft link that carries it. Progress goes to standard error\n"
        "when that is a terminal.\n"
        "When the rules leave the ingredients or the method empty, a language model is asked\n"
        "as well, if one is named: --language-model (or CUVO_LANGUAGE_MODEL_URL) gives the base\n"
        "address of an OpenAI-compatible server, such as http://127.0.0.1:8080/v1, and --model\n"
        "(or CUVO_LANGUAGE_MODEL) the model's name where the server needs one. A model that\n"
        "cannot be used is named on standard error, and the rules' draft is printed.\n"
        "Exit status: 0 on success, 1 when the files hold no text or one cannot be read (the\n"
        "message names it), 2 for a wrong command line.\n",
    .options = {{"--link", "", "print the draft link instead of the JSON"},
                {"--language-model", "URL", "the language model server's base address"},
                {"--model", "NAME", "the model to ask on that server"}},
    .run = runFile,
};

} // namespace cuvo::apps
