// cuvo-import page FILE --url URL: a saved web page parsed as the page at URL.

#include "CommandLine.h"
#include "web/RecipeImporter.h"

namespace {

int runPage(const Arguments& arguments) {
    const std::string& path = CommandLine::singlePositional(arguments, "FILE");
    Url pageURL = CommandLine::requiredURL(arguments, "--url");
    std::string html = CommandLine::readText(path);
    CommandLine::printDraft(RecipeImporter::parse(html, pageURL));
    return CommandLine::exitSuccess;
}

} // namespace

extern const Command pageCommand;
const Command pageCommand{
    .name = "page",
    .synopsis = "FILE --url URL",
    .summary = "Read the recipe in a saved web page; no network request is made.",
    .details =
        "FILE holds the page's HTML (\"-\" reads standard input); URL is the page's address,\n"
        "used as the recipe's source and to resolve relative image addresses.\n"
        "Prints the recipe draft as JSON on one line. Exit status: 0 on success, 1 when\n"
        "the page holds no recipe or FILE cannot be read, 2 for a wrong command line.\n",
    .options = {{"--url", "URL", "the address of the page"}},
    .run = runPage,
};
