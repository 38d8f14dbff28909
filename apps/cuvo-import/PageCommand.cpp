// cuvo-import page FILE... [--url URL | --url-list FILE] [--link]: saved web pages parsed as the
// pages at their addresses; with --link, the handoff link that "Save" would open for each.

#include "Batch.h"
#include "Command.h"
#include "Diagnostics.h"
#include "InputFile.h"
#include "InputList.h"
#include "LineReader.h"
#include "Output.h"
#include "cuvo/import/ImportRun.h"
#include "cuvo/import/StandardImporter.h"
#include "cuvo/web/CanonicalAddress.h"

#include <stdexcept>

namespace cuvo::apps {

namespace {

// A default StandardImporter is built on each call, so every batch job has its own; it runs on a
// Page source with the network off, and the draft is formatted according to --link.
std::string pageLine(const CommandLine::Arguments& arguments, std::string html,
                     const platform::Url& pageURL) {
    // The page as the browser shares it, read without going to the network.
    import::StandardImporter importer;
    const import::ImportedDraft read = import::ImportRun::run(
        import::ImportSource::Page{pageURL, std::move(html)}, importer, {.network = false});
    return Output::draftLine(arguments, read.draft);
}

// The next address of the --url-list, for the next page; throws when there is none.
platform::Url listedAddress(LineReader& addresses) {
    // LineReader skips blank lines, so a blank line never pairs with a page.
    std::optional<std::string> text = addresses.next();
    if (!text)
        throw std::runtime_error("The --url-list has no address left for this page.");
    std::optional<platform::Url> address = platform::Url::parse(*text);
    if (!address)
        throw std::runtime_error("not a URL in the --url-list: '" + *text + "'");
    return *address;
}

// Used when no --url-list is given: the address comes from the HTML itself through
// CanonicalAddress, and a page without one fails.
platform::Url ownAddress(std::string_view html) {
    if (auto address = web::CanonicalAddress::of(html))
        return *address;
    throw std::runtime_error("The page names no address of its own (a canonical link or og:url); "
                             "give it with --url URL, or with --url-list FILE for several pages.");
}

// Says that the list names more addresses than there were pages; gives whether it did.
bool hasAddressesLeft(LineReader& addresses) {
    // Called only after every page has taken its address, so any further non-blank line means the
    // list is longer than the pages.
    if (!addresses.next())
        return false;
    Diagnostics::say("the --url-list holds more addresses than there are pages.");
    return true;
}

int runPage(const CommandLine::Arguments& arguments) {
    std::vector<std::string> operands = CommandLine::oneOrMoreOperands(arguments, "FILE");
    const std::optional<std::string> urlList = arguments.value("--url-list");
    // --url takes the single-page path; combining it with --url-list, or with several operands, is
    // a usage error.
    if (arguments.value("--url")) {
        if (urlList)
            throw CommandLine::UsageError("--url and --url-list cannot be given together");
        if (operands.size() > 1)
            throw CommandLine::UsageError(
                "--url is the address of one page; give several theirs with --url-list");
        // One page, "-" its HTML on standard input.
        const platform::Url pageURL = requiredURL(arguments, "--url");
        // No InputList is built on this path, so "-" is never taken as a list of files.
        Output::write(pageLine(arguments, InputFile::page(operands.front()), pageURL));
        return Command::success;
    }

    InputList inputs(std::move(operands));
    std::optional<LineReader> addresses;
    if (urlList) {
        // The list of pages and the addresses cannot share one descriptor. When "-" is the
        // --url-list but no operand is "-", LineReader::open reads the addresses from standard
        // input.
        if (*urlList == InputList::standardInputList && inputs.hasStandardInputList())
            throw CommandLine::UsageError("the pages and their addresses cannot both be read "
                                          "from standard input");
        addresses.emplace(LineReader::open(*urlList));
    }

    // One page without a list: its output stays that of a single run, and a failure is not caught
    // here.
    if (!inputs.isBatch()) {
        const std::string path = *inputs.next();
        std::string html = InputFile::page(path);
        // The list takes priority over the page's own address: a.html with a canonical link still
        // gets the list's first line when --url-list is given.
        const platform::Url pageURL = addresses ? listedAddress(*addresses) : ownAddress(html);
        Output::write(pageLine(arguments, std::move(html), pageURL));
        // The page is printed first; then extra addresses in the list turn success into failure,
        // with a diagnostic.
        return addresses && hasAddressesLeft(*addresses) ? Command::failure : Command::success;
    }

    const bool allSucceeded = Batch::run([&]() -> std::optional<Batch::Job> {
        std::optional<std::string> path = inputs.next();
        if (!path)
            return std::nullopt;
        // Addresses pair with pages in the order read; one that is wrong fails its page only.
        std::optional<platform::Url> address;
        // The address is read here, while the generator walks the pages in order, rather than in
        // the job. An error is kept as an exception_ptr so the job can rethrow it as its own
        // failure.
        std::exception_ptr addressError;
        if (addresses) {
            try {
                address = listedAddress(*addresses);
            } catch (const std::exception&) {
                addressError = std::current_exception();
            }
        }
        // The job keeps path, address and error by value, since it runs after this generator call
        // returns; only arguments is held by reference.
        return Batch::Job{*path, [&arguments, path = *path, address, addressError] {
                              if (addressError)
                                  std::rethrow_exception(addressError);
                              std::string html = InputFile::page(path);
                              const platform::Url pageURL = address ? *address : ownAddress(html);
                              return pageLine(arguments, std::move(html), pageURL);
                          }};
    });
    // Checked after the batch, once every page has drawn its address.
    const bool addressesLeft = addresses && hasAddressesLeft(*addresses);
    // Three pages with four addresses, for example: all three lines print, yet the exit status is
    // failure.
    return allSucceeded && !addressesLeft ? Command::success : Command::failure;
}

} // namespace

extern const Command pageCommand;
// The page subcommand: its name, its help text, its options and runPage as its entry point.
const Command pageCommand{
    .name = "page",
    .synopsis = "FILE... [--url URL | --url-list FILE] [--link]",
    .summary = "Read the recipe in saved web pages; no network request is made.",
    .details =
        "FILE holds a page's HTML, read in the encoding a browser would read it in: the one its\n"
        "byte-order mark or its meta charset names, else UTF-8, or Windows-1252 for bytes that\n"
        "are not UTF-8. URL is the page's address, used as the recipe's source and\n"
        "to resolve relative image addresses; with --url, FILE is one page (\"-\" reads its\n"
        "HTML from standard input).\n"
        "Several FILEs are read one by one, on every core; \"-\" without --url stands for a\n"
        "list of files on standard input, one a line. Each page's address is the next line of\n"
        "the --url-list FILE, or else the page's own: its canonical link, or its og:url.\n"
        "Prints each recipe draft as JSON on one line, in the order of the FILEs; with --link,\n"
        "the cuvo:// link that \"Save\" would open for the page's draft instead (the photo,\n"
        "which would need the network, is left out). Of several FILEs, one that fails gives the\n"
        "line {\"input\": FILE, \"error\": MESSAGE}.\n"
        "Exit status: 0 on success, 1 when a page holds no recipe or a FILE cannot be read,\n"
        "2 for a wrong command line.\n",
    .options = {{"--url", "URL", "the address of the one page"},
                {"--url-list", "FILE", "the pages' addresses, one a line, in the pages' order"},
                {"--link", "", "print the handoff link instead of the JSON"}},
    .run = runPage,
};

} // namespace cuvo::apps
