// cuvo-import url URL... [--link]: the recipes at web addresses, as the share sheet imports
// them — downloaded, rendered off-screen when the page builds its recipe with scripts, with
// their photos.

#include "Batch.h"
#include "Command.h"
#include "ImportProgress.h"
#include "InputList.h"
#include "Output.h"
#include "cuvo/import/ImportRun.h"
#include "cuvo/import/StandardImporter.h"
#include "cuvo/web/PageAddress.h"

#include <stdexcept>

namespace cuvo::apps {

namespace {

std::string notAnAddress(const std::string& text) {
    return "'" + text + "' is not an http or https address";
}

std::string importLine(const CommandLine::Arguments& arguments, const platform::Url& address,
                       std::string progressLabel) {
    import::StandardImporter::Options options;
    options.fetchProgress = ImportProgress::ofFetch(std::move(progressLabel));
    import::StandardImporter importer(std::move(options));
    const import::ImportedDraft read =
        import::ImportRun::run(import::ImportSource::Page{address, std::nullopt}, importer);
    return Output::draftLine(arguments, read.draft);
}

int runUrl(const CommandLine::Arguments& arguments) {
    std::vector<std::string> operands = CommandLine::oneOrMoreOperands(arguments, "URL");
    // What the command line names must be addresses; a list's wrong line fails on its own.
    for (const std::string& operand : operands)
        if (operand != InputList::standardInputList && !web::PageAddress::fromUserText(operand))
            throw CommandLine::UsageError(notAnAddress(operand));

    InputList inputs(std::move(operands));
    if (!inputs.isBatch()) {
        const std::string text = *inputs.next();
        Output::write(importLine(arguments, *web::PageAddress::fromUserText(text), {}));
        return Command::success;
    }
    const bool allSucceeded = Batch::run([&]() -> std::optional<Batch::Job> {
        std::optional<std::string> text = inputs.next();
        if (!text)
            return std::nullopt;
        return Batch::Job{*text, [&arguments, text = *text] {
                              const auto address = web::PageAddress::fromUserText(text);
                              if (!address)
                                  throw std::runtime_error(notAnAddress(text));
                              return importLine(arguments, *address, text);
                          }};
    });
    return allSucceeded ? Command::success : Command::failure;
}

} // namespace

extern const Command urlCommand;
const Command urlCommand{
    .name = "url",
    .synopsis = "URL... [--link]",
    .summary = "Import the recipes at web addresses, as the share sheet does.",
    .details =
        "Downloads the page at URL (http or https; an address without a scheme is taken as\n"
        "https) and reads its recipe; when that gives no complete recipe, the page is rendered\n"
        "in headless Chromium (up to 15 seconds) so that its scripts can build the recipe data.\n"
        "An address that cannot be reached, or that answers with an HTTP error and no recipe,\n"
        "fails without waiting. The recipe photo is downloaded and shrunk.\n"
        "Prints the recipe draft as JSON on one line; with --link, the cuvo:// link that\n"
        "\"Save\" would open instead, which carries the draft. Several URLs are imported on\n"
        "every core and printed in the order given, one line each; \"-\" stands for a list of\n"
        "addresses on standard input, one a line. Of several, one that fails gives the line\n"
        "{\"input\": URL, \"error\": MESSAGE}. When standard error is a terminal, progress is\n"
        "shown there. Exit status: 0 on success, 1 when a recipe could not be imported (the\n"
        "reason is printed), 2 for a wrong command line.\n",
    .options = {{"--link", "", "print the handoff link instead of the JSON"}},
    .run = runUrl,
};

} // namespace cuvo::apps
