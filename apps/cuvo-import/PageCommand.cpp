// cuvo-import page FILE --url URL [--link]: a saved web page parsed as the page at URL; with
// --link, the handoff link that "Save" would open for it.

#include "CommandLine.h"
#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/ImportLink.h"
#include "cuvo/web/RecipeImporter.h"

#include <cstdio>
#include <stdexcept>

using namespace cuvo;

namespace {

// As the sheet chooses: the page's address travels when it makes a link; the whole draft only
// when it does not.
platform::Url handoffLink(const platform::Url& pageURL, const model::RecipeDraft& draft) {
    if (auto link = model::ImportLink::url(pageURL))
        return *link;
    if (auto link = model::ImportLink::url(draft, document::ImageProcessing::reencodedJpeg))
        return *link;
    throw std::runtime_error("No link could be made for this recipe.");
}

int runPage(const Arguments& arguments) {
    const std::string& path = CommandLine::singlePositional(arguments, "FILE");
    platform::Url pageURL = CommandLine::requiredURL(arguments, "--url");
    std::string html = CommandLine::readText(path);
    model::RecipeDraft draft = web::RecipeImporter::parse(html, pageURL);
    if (!arguments.has("--link")) {
        CommandLine::printDraft(draft);
        return CommandLine::exitSuccess;
    }
    const std::string line = handoffLink(pageURL, draft).absoluteString() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return CommandLine::exitSuccess;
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
