// cuvo-import url URL [--link]: the recipe at a web address, as the share sheet imports it —
// downloaded, rendered off-screen when the page builds its recipe with scripts, with its photo.

#include "CommandLine.h"
#include "cuvo/model/ImportLink.h"
#include "cuvo/web/RecipeImporter.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace cuvo;

namespace {

const char* stepDescription(web::RecipeImporter::FetchStep step) {
    switch (step) {
    case web::RecipeImporter::FetchStep::downloading:
        return "downloading";
    case web::RecipeImporter::FetchStep::rendering:
        return "rendering the page";
    case web::RecipeImporter::FetchStep::loadingPhoto:
        return "loading the photo";
    }
    return "";
}

void showProgress(web::RecipeImporter::FetchStep step) {
    const std::string line =
        std::string(CommandLine::programName) + ": " + stepDescription(step) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int runUrl(const Arguments& arguments) {
    const std::string& text = CommandLine::singlePositional(arguments, "URL");
    const std::optional<platform::Url> address = platform::Url::parse(text);
    if (!address)
        throw UsageError("'" + text + "' is not an absolute URL");

    web::RecipeImporter::FetchOptions options;
    if (::isatty(STDERR_FILENO))
        options.progress = showProgress;
    const model::RecipeDraft draft = web::RecipeImporter::fetchDraft(*address, options);
    if (!arguments.has("--link")) {
        CommandLine::printDraft(draft);
        return CommandLine::exitSuccess;
    }
    // "Save" hands over the address that was shared; the app imports the page itself.
    const std::optional<platform::Url> link = model::ImportLink::url(*address);
    if (!link)
        throw std::runtime_error("No link could be made for this address.");
    const std::string line = link->absoluteString() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return CommandLine::exitSuccess;
}

} // namespace

extern const Command urlCommand;
const Command urlCommand{
    .name = "url",
    .synopsis = "URL [--link]",
    .summary = "Import the recipe at a web address, as the share sheet does.",
    .details =
        "Downloads the page at URL (http or https) and reads its recipe; when that gives no\n"
        "complete recipe, the page is rendered in headless Chromium (up to 15 seconds) so that\n"
        "its scripts can build the recipe data. The recipe photo is downloaded and shrunk.\n"
        "Prints the recipe draft as JSON on one line; with --link, the cuvo:// link that\n"
        "\"Save\" would open instead (the import link of URL). When standard error is a\n"
        "terminal, progress is shown there. Exit status: 0 on success, 1 when no recipe\n"
        "could be imported (the reason is printed), 2 for a wrong command line.\n",
    .options = {{"--link", "", "print the handoff link instead of the JSON"}},
    .run = runUrl,
};
