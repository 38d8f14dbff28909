// cuvo-save: the receiving end of cuvo:// links on Linux. It keeps the recipe that a link carries,
// or imports the page that it names, in the recipe folder, and says where it went. Any web page
// can make the browser open a link, so a link that the sheet's own Save did not just hand over
// is shown in the sheet first, and kept only when the user saves it there.

#include "Announcement.h"
#include "CommandLine.h"
#include "SheetProgram.h"
#include "Version.h"
#include "cuvo/import/HandoffReceipt.h"
#include "cuvo/import/ImportRun.h"
#include "cuvo/import/StandardImporter.h"
#include "cuvo/model/ReceivedLink.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/Process.h"
#include "cuvo/platform/RuntimeFolder.h"
#include "cuvo/platform/SystemError.h"
#include "cuvo/store/LinkImports.h"
#include "cuvo/store/RecipeFolder.h"
#include "cuvo/store/RecipesLocation.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

using namespace cuvo;

namespace {

constexpr const char* programName = "cuvo-save";
enum ExitStatus { succeeded = 0, failed = 1 };

const std::array<apps::CommandLine::Option, 5> options{{
    {"--recipes-dir", "DIR", "keep recipes in DIR (see below for the default)"},
    {"--yes", "", "save the link's recipe without showing it first (for scripts)"},
    {"--list", "", "print the saved recipes as JSON lines, newest first"},
    {"--help", "", "show this help"},
    {"--version", "", "print the version"},
}};

std::string usage() {
    return "usage: cuvo-save [--recipes-dir DIR] [--yes] LINK\n"
           "       cuvo-save [--recipes-dir DIR] --list\n"
           "       cuvo-save --help | --version\n";
}

std::string help() {
    return usage() +
           "\nKeeps the recipe of a cuvo:// link in the recipe folder: a draft link\n"
           "(cuvo://draft?json=...) is stored as it is, an import link\n"
           "(cuvo://import?url=...) is imported from the web first. Each recipe gets a\n"
           "folder named after its title, holding recipe.json (a schema.org Recipe) and\n"
           "full.jpg when it has a photo; an existing folder is never replaced. LINK \"-\"\n"
           "reads the link from standard input.\n\n"
           "Any web page can make a browser open a cuvo:// link, so a link that the share\n"
           "sheet's own Save did not just hand over is shown first: in the share sheet, in a\n"
           "window or else in the terminal, and it is kept only when Save is pressed there.\n"
           "Without a display or a terminal such a link is refused. One link is shown at a\n"
           "time. The page of an import link is imported from public addresses only, unless\n"
           "cuvo.conf has a line link-imports-from-local-network=yes. --yes saves at once:\n"
           "for scripts that made the link themselves.\n\n" +
           apps::CommandLine::optionLines(options) +
           "\nThe recipe folder is the first of: --recipes-dir, the CUVO_RECIPES_DIR\n"
           "variable, a recipes-dir= line in $XDG_CONFIG_HOME/cuvo/cuvo.conf, and\n"
           "$XDG_DATA_HOME/cuvo/recipes.\n\n"
           "Prints the folder written on standard output and shows a desktop notification.\n"
           "Exit status: 0 on success (or once the sheet that shows a link has closed), 1\n"
           "when the recipe could not be saved (the reason is printed, and shown as a desktop\n"
           "notification when standard error is no terminal), 2 for a wrong command line.\n";
}

const apps::CommandLine::Complaints complaints{
    .unknownOption = "unknown option '{}'",
    .missingValue = "option '{}' needs a value",
    .unexpectedValue = "option '{}' takes no value",
};

void report(const std::string& message) {
    std::cerr << programName << ": " << message << "\n";
}

// The link, from the command line or, for "-", from standard input (one line).
std::string linkText(const std::string& operand) {
    if (operand != "-")
        return operand;
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, stdin);
        text.append(buffer, count);
        // Reading stops a little past the longest link there is: the reader refuses it.
        if (count < sizeof buffer || text.size() > model::ReceivedLink::maxLength)
            break;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Progress of an import, when someone at a terminal can read it.
std::function<void(web::RecipeImporter::FetchStep)> fetchProgress() {
    if (::isatty(STDERR_FILENO) != 1)
        return {};
    return [](web::RecipeImporter::FetchStep step) {
        switch (step) {
        case web::RecipeImporter::FetchStep::downloading:
            return report("downloading the page");
        case web::RecipeImporter::FetchStep::rendering:
            return report("rendering the page");
        case web::RecipeImporter::FetchStep::loadingPhoto:
            return report("loading the photo");
        }
    };
}

// Said when a link from elsewhere cannot be shown to the user first.
constexpr const char* nowhereToShowMessage =
    "A link from a web page is shown before it is saved, and there is no display or terminal "
    "to show this one on.";
// Said when another link is being shown.
constexpr const char* anotherLinkMessage =
    "Another link is open in Cuvo. Close its sheet, then open this link again.";
// What cuvo-share's exit status 3 means.
constexpr int sheetHadNowhereToShow = 3;

model::RecipeDraft draftOf(const model::ReceivedLink::Content& content) {
    import::StandardImporter::Options options;
    std::optional<apps::Announcement::Importing> notice;
    if (const auto* link = std::get_if<model::ReceivedLink::Import>(&content)) {
        options.fetchProgress = fetchProgress();
        if (!options.fetchProgress)
            notice.emplace(link->page.absoluteString());
    }
    import::StandardImporter importer(std::move(options));
    const import::SharedItem item = import::SharedLink{
        content, store::LinkImports::allowLocalNetwork(store::ConfigFile::processEnvironment())};
    return import::ImportRun::run(std::span(&item, 1), importer).draft;
}

// Held while the sheet shows a link, so that links sent one after another (by a page, say) do
// not open one sheet each. Nothing when no lock can be kept here at all.
std::optional<platform::UniqueFd> linkLock(const std::filesystem::path& folder) {
    platform::UniqueFd lock(
        ::open((folder / "link.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock)
        return std::nullopt;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        throw std::runtime_error(anotherLinkMessage);
    return lock;
}

// Shows the link in the sheet, which hands it back through its own Save, and waits until the
// sheet closes. The sheet takes over this terminal when there is one.
int showFirst(const std::string& link, const std::optional<std::filesystem::path>& folder) {
    std::optional<platform::UniqueFd> lock;
    if (folder)
        lock = linkLock(*folder);
    const platform::UniqueFd shared =
        apps::SheetProgram::memoryFile("cuvo-received-link", "the link", link);
    const std::string program = apps::SheetProgram::path().string();
    platform::Process::Options sheet;
    sheet.arguments = {program, "--link", apps::SheetProgram::sharedPath};
    sheet.descriptors = {{STDIN_FILENO, STDIN_FILENO},
                         {STDOUT_FILENO, STDOUT_FILENO},
                         {STDERR_FILENO, STDERR_FILENO},
                         {apps::SheetProgram::sharedDescriptor, shared.get()}};
    // The sheet holds the lock too: were this process ended, the sheet would still be open.
    if (lock && *lock)
        sheet.descriptors.emplace_back(apps::SheetProgram::sharedDescriptor + 1, lock->get());
    sheet.grouping = platform::Process::Grouping::callersGroup;
    // Keys that end the sheet in the terminal reach this process too: the sheet decides.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    std::optional<platform::Process> shown;
    try {
        shown.emplace(sheet);
    } catch (const platform::Process::ExecFailure& failure) {
        throw std::runtime_error("Couldn’t start " + program + ": " +
                                 platform::SystemError::message(failure.code().value()));
    }
    const auto exit = shown->waitUntil(platform::Process::Clock::time_point::max());
    if (exit && exit->code == sheetHadNowhereToShow)
        throw std::runtime_error(nowhereToShowMessage);
    // The sheet showed the user whatever else happened.
    return exit && exit->code == 0 ? succeeded : failed;
}

int save(const std::string& operand, const std::filesystem::path& recipesDir, bool yes) {
    const std::string link = linkText(operand);
    const auto content = model::ReceivedLink::read(link);
    if (!yes) {
        const auto folder = platform::RuntimeFolder::path();
        const auto claim = folder ? import::HandoffReceipt::claim(link, *folder)
                                  : import::HandoffReceipt::Claim::none;
        if (claim == import::HandoffReceipt::Claim::withdrawn) {
            report("the save was cancelled in the sheet");
            return failed;
        }
        if (claim == import::HandoffReceipt::Claim::none)
            return showFirst(link, folder);
    }
    const auto draft = draftOf(content);
    const auto saved = store::RecipeFolder(recipesDir).save(draft);
    std::cout << saved.folder.string() << std::endl;
    apps::Announcement::start(saved.folder, saved.title);
    return succeeded;
}

int list(const std::filesystem::path& recipesDir) {
    for (const auto& recipe : store::RecipeFolder(recipesDir).list()) {
        platform::JsonObject line;
        line["title"] = recipe.title;
        line["folder"] = recipe.folder.string();
        line["date"] = recipe.dateCreated;
        std::cout << platform::Json::write(platform::JsonValue(std::move(line))) << "\n";
    }
    std::cout.flush();
    return succeeded;
}

} // namespace

int main(int argc, char** argv) {
    // Whoever started us may stop reading our output (the sheet, once it stops waiting); the
    // recipe is saved all the same.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() == 3 && words[0] == apps::Announcement::option)
        return apps::Announcement::run(words[1], words[2]);
    if (apps::CommandLine::asksForHelp(words)) {
        std::cout << help();
        return succeeded;
    }
    if (apps::Version::isAsked(words)) {
        std::cout << apps::Version::line(programName);
        return succeeded;
    }
    std::filesystem::path recipesDir;
    apps::CommandLine::Arguments arguments;
    try {
        arguments = apps::CommandLine::read(options, words, complaints);
        recipesDir = store::RecipesLocation::recipesDir(
            arguments.value("--recipes-dir"), store::RecipesLocation::processEnvironment());
        if (arguments.has("--list")) {
            if (!arguments.operands().empty())
                throw apps::CommandLine::UsageError("--list takes no link");
        } else {
            apps::CommandLine::singleOperand(arguments, "LINK");
        }
    } catch (const apps::CommandLine::UsageError& error) {
        report(error.what());
        std::cerr << usage();
        return apps::CommandLine::usageStatus;
    }
    try {
        if (arguments.has("--list"))
            return list(recipesDir);
        return save(arguments.operands().front(), recipesDir, arguments.has("--yes"));
    } catch (const std::exception& error) {
        report(error.what());
        // A browser or the sheet started us, and nobody reads standard error.
        if (::isatty(STDERR_FILENO) != 1)
            apps::Announcement::failure(error.what());
        return failed;
    }
}
