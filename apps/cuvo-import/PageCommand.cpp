// cuvo-import page FILE --url URL [--link]: a saved web page parsed as the page at URL; with
// --link, the handoff link that "Save" would open for it.

#include "Command.h"
#include "InputFile.h"
#include "Output.h"
#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/ImportLink.h"
#include "cuvo/web/RecipeImporter.h"

namespace cuvo::apps {

namespace {

int runPage(const CommandLine::Arguments& arguments) {
    const std::string path = CommandLine::singleOperand(arguments, "FILE");
    platform::Url pageURL = requiredURL(arguments, "--url");
    std::string html = InputFile::text(path);
    model::RecipeDraft draft = web::RecipeImporter::parse(html, pageURL);
    // As the sheet chooses: the page's address travels when it makes a link; the whole draft
    // only when it does not.
    Output::draft(
        arguments, draft,
        [&pageURL](const model::RecipeDraft& draft) {
            if (auto link = model::ImportLink::url(pageURL))
                return link;
            return model::ImportLink::url(draft, document::ImageProcessing::reencodedJpeg);
        },
        "No link could be made for this recipe.");
    return Command::success;
}

} // namespace

extern const Command pageCommand;
const Command pageCommand{
    .name = "page",
    .synopsis = "FILE --url URL [--link]",
    .summary = "Read the recipe in a saved web page; no network request is made.",
    .details =
        "FILE holds the page's HTML (\"-\" reads standard input); URL is the page's address,\n"
        "used as the recipe's source and to resolve relative image addresses.\n"
        "Prints the recipe draft as JSON on one line; with --link, the cuvo:// link that\n"
        "\"Save\" would open for the page instead. Exit status: 0 on success, 1 when the page\n"
        "holds no recipe or FILE cannot be read, 2 for a wrong command line.\n",
    .options = {{"--url", "URL", "the address of the page"},
                {"--link", "", "print the handoff link instead of the JSON"}},
    .run = runPage,
};

} // namespace cuvo::apps
