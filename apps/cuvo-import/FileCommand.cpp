// cuvo-import file PATH: a PDF or image read into a recipe draft, as the share sheet would.

#include "Command.h"
#include "ImportProgress.h"
#include "InputFile.h"
#include "Output.h"
#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/ImportLink.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/LanguageModel.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"

#include <algorithm>

namespace cuvo::apps {

namespace {

int runFile(const CommandLine::Arguments& arguments) {
    const std::string path = CommandLine::singleOperand(arguments, "PATH");
    std::string data = InputFile::read(path);
    platform::UTType type = InputFile::type(data, path);
    const auto& supported = structuring::DocumentRecipeImporter::supportedTypes();
    if (std::none_of(supported.begin(), supported.end(),
                     [&](const platform::UTType& candidate) { return type.conforms(candidate); }))
        throw model::RecipeImportError::unsupportedFile();

    structuring::DocumentRecipeImporter::Options options;
    options.languageModel = platform::namedLanguageModel(arguments.value("--language-model"),
                                                         arguments.value("--model"));
    options.progress = ImportProgress::ofDocumentImport();

    model::RecipeDraft draft = structuring::DocumentRecipeImporter::draft(data, type, options);
    // A file has no address to hand over: the link carries the whole draft.
    Output::draft(
        arguments, draft,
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
    .synopsis = "PATH [--link] [--language-model URL] [--model NAME]",
    .summary = "Read the recipe in a PDF, screenshot or photo.",
    .details =
        "PATH is a PDF or an image (\"-\" reads standard input). The text is read from the PDF,\n"
        "or recognised where a page has none, and structured by rules; the dish photo is cut\n"
        "from the first page that shows one. Prints the recipe draft as JSON on one line, or\n"
        "with --link the cuvo://draft link that carries it. Progress goes to standard error\n"
        "when that is a terminal.\n"
        "When the rules leave the ingredients or the method empty, a language model is asked\n"
        "as well, if one is named: --language-model (or CUVO_LANGUAGE_MODEL_URL) gives the base\n"
        "address of an OpenAI-compatible server, such as http://127.0.0.1:8080/v1, and --model\n"
        "(or CUVO_LANGUAGE_MODEL) the model's name where the server needs one.\n"
        "Exit status: 0 on success, 1 when the file holds no text or cannot be read, 2 for a\n"
        "wrong command line.\n",
    .options = {{"--link", "", "print the draft link instead of the JSON"},
                {"--language-model", "URL", "the language model server's base address"},
                {"--model", "NAME", "the model to ask on that server"}},
    .run = runFile,
};

} // namespace cuvo::apps
