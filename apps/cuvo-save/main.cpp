// cuvo-save: the receiving end of cuvo:// links on Linux. It keeps the recipe that a link carries,
// or imports the page that it names, in the recipe folder, and says where it went.

#include "Announcement.h"
#include "CommandLine.h"
#include "Version.h"
#include "cuvo/import/ImportRun.h"
#include "cuvo/import/StandardImporter.h"
#include "cuvo/model/ReceivedLink.h"
#include "cuvo/platform/Json.h"
#include "cuvo/store/RecipeFolder.h"
#include "cuvo/store/RecipesLocation.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <unistd.h>

using namespace cuvo;

namespace {

constexpr const char* programName = "cuvo-save";
enum ExitStatus { succeeded = 0, failed = 1 };

const std::array<apps::CommandLine::Option, 4> options{{
    {"--recipes-dir", "DIR", "keep recipes in DIR (see below for the default)"},
    {"--list", "", "print the saved recipes as JSON lines, newest first"},
    {"--help", "", "show this help"},
    {"--version", "", "print the version"},
}};

std::string usage() {
    return "usage: cuvo-save [--recipes-dir DIR] LINK\n"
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
           "reads the link from standard input.\n\n" +
           apps::CommandLine::optionLines(options) +
           "\nThe recipe folder is the first of: --recipes-dir, the CUVO_RECIPES_DIR\n"
           "variable, a recipes-dir= line in $XDG_CONFIG_HOME/cuvo/cuvo.conf, and\n"
           "$XDG_DATA_HOME/cuvo/recipes.\n\n"
           "Prints the folder written on standard output and shows a desktop notification.\n"
           "Exit status: 0 on success, 1 when the recipe could not be saved (the reason is\n"
           "printed, and shown as a desktop notification when standard error is no\n"
           "terminal), 2 for a wrong command line.\n";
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

model::RecipeDraft draftOf(const model::ReceivedLink::Content& content) {
    if (const auto* carried = std::get_if<model::ReceivedLink::Draft>(&content))
        return carried->draft;
    const auto& page = std::get<model::ReceivedLink::Import>(content).page;
    import::StandardImporter::Options options;
    options.fetchProgress = fetchProgress();
    std::optional<apps::Announcement::Importing> notice;
    if (!options.fetchProgress)
        notice.emplace(page.absoluteString());
    import::StandardImporter importer(std::move(options));
    return import::ImportRun::run(import::ImportSource::Page{page, std::nullopt}, importer).draft;
}

int save(const std::string& operand, const std::filesystem::path& recipesDir) {
    const auto content = model::ReceivedLink::read(linkText(operand));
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
        return save(arguments.operands().front(), recipesDir);
    } catch (const std::exception& error) {
        report(error.what());
        // A browser or the sheet started us, and nobody reads standard error.
        if (::isatty(STDERR_FILENO) != 1)
            apps::Announcement::failure(error.what());
        return failed;
    }
}
