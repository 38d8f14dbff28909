// cuvo-import url URL [--link]: the recipe at a web address, as the share sheet imports it —
// downloaded, rendered off-screen when the page builds its recipe with scripts, with its photo.

#include "Command.h"
#include "ImportProgress.h"
#include "Output.h"
#include "cuvo/model/ImportLink.h"
#include "cuvo/web/PageAddress.h"
#include "cuvo/web/RecipeImporter.h"

namespace cuvo::apps {

namespace {

int runUrl(const CommandLine::Arguments& arguments) {
    const std::string text = CommandLine::singleOperand(arguments, "URL");
    const std::optional<platform::Url> address = web::PageAddress::fromUserText(text);
    if (!address)
        throw CommandLine::UsageError("'" + text + "' is not an http or https address");

    web::RecipeImporter::FetchOptions options;
    options.progress = ImportProgress::ofFetch();
    const model::RecipeDraft draft = web::RecipeImporter::fetchDraft(*address, options);
    // "Save" hands over the address that was shared; the app imports the page itself.
    Output::draft(
        arguments, draft,
        [&address](const model::RecipeDraft&) { return model::ImportLink::url(*address); },
        "No link could be made for this address.");
    return Command::success;
}

} // namespace

extern const Command urlCommand;
const Command urlCommand{
    .name = "url",
    .synopsis = "URL [--link]",
    .summary = "Import the recipe at a web address, as the share sheet does.",
    .details =
        "Downloads the page at URL (http or https; an address without a scheme is taken as\n"
        "https) and reads its recipe; when that gives no complete recipe, the page is rendered\n"
        "in headless Chromium (up to 15 seconds) so that its scripts can build the recipe data.\n"
        "An address that cannot be reached, or that answers with an HTTP error and no recipe,\n"
        "fails without waiting. The recipe photo is downloaded and shrunk.\n"
        "Prints the recipe draft as JSON on one line; with --link, the cuvo:// link that\n"
        "\"Save\" would open instead (the import link of URL). When standard error is a\n"
        "terminal, progress is shown there. Exit status: 0 on success, 1 when no recipe\n"
        "could be imported (the reason is printed), 2 for a wrong command line.\n",
    .options = {{"--link", "", "print the handoff link instead of the JSON"}},
    .run = runUrl,
};

} // namespace cuvo::apps
