// cuvo-save as the desktop runs it: links in, recipe folders out, every hostile link refused with
// nothing written, and the folder chosen by option, variable, configuration or XDG default.

#include "cuvo/import/HandoffReceipt.h"
#include "cuvo/model/ImportLink.h"
#include "cuvo/platform/Base64.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/RuntimeFolder.h"
#include "cuvo/platform/UniqueFd.h"
#include "cuvo/platform/Url.h"
#include "support/FakeNotificationServer.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/ProgramRun.h"
#include "support/SessionBus.h"
#include "support/TemporaryDesktop.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace cuvo;

namespace fs = std::filesystem;

namespace {

using testing_support::ProgramRun;
using testing_support::readFile;

// A complete recipe page, served from loopback by the import-link tests. The program must fetch it
// and save the recipe under its JSON-LD name.
const std::string completePage = R"(<!doctype html><html><head><title>Lemon Tart</title>
<script type="application/ld+json">{"@context":"https://schema.org","@type":"Recipe",
"name":"Lemon Tart","author":{"@type":"Person","name":"Ana Ruiz"},
"recipeIngredient":["3 lemons","150 g sugar"],
"recipeInstructions":[{"@type":"HowToStep","text":"Bake the shell."}]}</script></head></html>)";

// A draft with every field the tests read back. The title is a parameter so tests can try hostile
// or duplicate names with the same recipe.
model::RecipeDraft lemonTart(std::string title = "Lemon Tart") {
    model::RecipeDraft draft;
    draft.title = std::move(title);
    draft.author = "Ana Ruiz";
    draft.yield = "8 slices";
    // With cookMinutes of 90 below, the saved recipe.json is expected to read PT30M and PT1H30M.
    draft.prepMinutes = 30;
    draft.cookMinutes = 90;
    draft.ingredients = {"3 lemons", "150 g sugar"};
    draft.steps.emplace_back(std::nullopt, std::vector<std::string>{"Bake the shell."});
    // A 120 by 80 photo as JPEG bytes; the first test compares full.jpg with it byte for byte.
    draft.imageData = testing_support::jpegFile(testing_support::photoBitmap(120, 80));
    return draft;
}

std::string linkOf(const model::RecipeDraft& draft) {
    // The draft's cuvo link as text, as a page hands it to cuvo-save.
    return model::ImportLink::url(draft, nullptr)->absoluteString();
}

platform::JsonValue jsonFile(const fs::path& path) {
    // A missing file or a file that is not JSON gives a default JsonValue, so the checks that
    // follow fail instead of crashing.
    return platform::Json::parse(readFile(path)).value_or(platform::JsonValue());
}

std::string textAt(const platform::JsonValue& object, const char* key) {
    const auto* member = object.member(key);
    // A missing key or a value that is not a string both give an empty string.
    const auto* text = member ? member->asString() : nullptr;
    return text ? *text : "";
}

// The entries of a folder, hidden ones too; none when it does not exist.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder yield no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Sorting makes the comparisons independent of the order the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

class CuvoSave : public ::testing::Test {
protected:
    // A home of its own: no recipe folder, configuration or session bus of the machine's.
    std::map<std::string, std::optional<std::string>> environment() const {
        // std::nullopt removes a variable, so no recipe folder, session bus or display from the
        // machine reaches the program. XDG_RUNTIME_DIR points at the test's own runtime folder,
        // where receipts and the link lock live.
        return {{"HOME", home_.string()},
                {"XDG_DATA_HOME", (home_ / "data").string()},
                {"XDG_CONFIG_HOME", (home_ / "config").string()},
                {"CUVO_RECIPES_DIR", std::nullopt},
                {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                {"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"XDG_RUNTIME_DIR", runtime_.string()}};
    }

    // Where the sheet leaves the receipt of its Save.
    fs::path receipts() const { return platform::RuntimeFolder::within(runtime_).value(); }

    // cuvo-save as a script runs it (--yes): the link is saved without being shown first.
    ProgramRun save(std::vector<std::string> arguments, const std::string& input = "",
                    const std::map<std::string, std::optional<std::string>>& changes = {}) {
        // --yes comes before the caller's arguments, so option parsing sees it first.
        arguments.insert(arguments.begin(), "--yes");
        return open(std::move(arguments), input, changes);
    }

    // cuvo-save as a browser runs it.
    ProgramRun open(std::vector<std::string> arguments, const std::string& input = "",
                    const std::map<std::string, std::optional<std::string>>& changes = {}) {
        // The program path becomes argument zero. Each entry in changes overrides or removes one
        // variable of the base environment.
        arguments.insert(arguments.begin(),
                         (testing_support::binaryDir() / "apps" / "cuvo-save").string());
        auto variables = environment();
        for (const auto& [name, value] : changes)
            variables[name] = value;
        // A run gets up to 120 seconds, and input is fed on standard input.
        return testing_support::runProgram(arguments, testing_support::environmentWith(variables),
                                           std::chrono::seconds(120), input);
    }

    // The folder used when no option, variable or configuration names one: the recipes folder
    // under XDG_DATA_HOME.
    fs::path defaultRecipes() const { return home_ / "data" / "cuvo" / "recipes"; }

    // The setting of people who keep recipes on a server of their own: the tests' servers are on
    // loopback addresses.
    void allowLinksIntoTheLocalNetwork() const {
        fs::create_directories(home_ / "config" / "cuvo");
        // The same cuvo.conf that the recipe-folder test writes its recipes-dir setting into.
        std::ofstream(home_ / "config" / "cuvo" / "cuvo.conf")
            << "link-imports-from-local-network = yes\n";
    }

    // Each folder is declared before the reference bound to its path. Members are initialised in
    // declaration order, so swapping a pair would bind a reference to a folder not yet built.
    testing_support::TemporaryFolder folder_{"cuvo-save-test"};
    const fs::path& home_ = folder_.path();
    testing_support::TemporaryFolder runtimeFolder_{"cuvo-save-runtime"};
    const fs::path& runtime_ = runtimeFolder_.path();
};

} // namespace

TEST_F(CuvoSave, KeepsADraftLinkAsARecipeFolderAndNeverReplacesOne) {
    const auto draft = lemonTart();
    auto first = save({linkOf(draft)});
    ASSERT_EQ(first.status, 0) << first.errors;
    // The folder is named after the title and holds exactly the photo and recipe.json.
    const fs::path folder = defaultRecipes() / "Lemon Tart";
    EXPECT_EQ(first.output, folder.string() + "\n") << "one line: the folder written";
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"full.jpg", "recipe.json"}));
    EXPECT_EQ(readFile(folder / "full.jpg"), *draft.imageData);

    const auto recipe = jsonFile(folder / "recipe.json");
    EXPECT_EQ(textAt(recipe, "@type"), "Recipe");
    EXPECT_EQ(textAt(recipe, "name"), "Lemon Tart");
    EXPECT_EQ(textAt(recipe, "prepTime"), "PT30M");
    EXPECT_EQ(textAt(recipe, "cookTime"), "PT1H30M");
    EXPECT_EQ(textAt(recipe, "recipeYield"), "8 slices");
    const auto* ingredients = recipe.member("recipeIngredient");
    ASSERT_TRUE(ingredients && ingredients->asArray());
    EXPECT_EQ(ingredients->asArray()->size(), 2u);

    // The same title again must get a new folder with " (2)" added, leaving the first one as it
    // was.
    auto second = save({linkOf(draft)});
    ASSERT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(second.output, (defaultRecipes() / "Lemon Tart (2)").string() + "\n");
    // Fails if a save leaves a temporary folder, or anything else, next to the recipes.
    EXPECT_EQ(entries(defaultRecipes()), (std::vector<std::string>{"Lemon Tart", "Lemon Tart (2)"}))
        << "nothing else, no temporary folder left";

    // Newest first, one JSON object per line.
    auto listed = save({"--list"});
    ASSERT_EQ(listed.status, 0) << listed.errors;
    std::istringstream lines(listed.output);
    std::vector<std::string> folders;
    for (std::string line; std::getline(lines, line);) {
        auto object = platform::Json::parse(line);
        ASSERT_TRUE(object && object->asObject()) << line;
        EXPECT_EQ(textAt(*object, "title"), "Lemon Tart");
        EXPECT_FALSE(textAt(*object, "date").empty());
        folders.push_back(fs::path(textAt(*object, "folder")).filename().string());
    }
    // Each line's folder entry gives the newest save first.
    EXPECT_EQ(folders, (std::vector<std::string>{"Lemon Tart (2)", "Lemon Tart"}));
}

TEST_F(CuvoSave, RefusesHostileLinksAndWritesNothing) {
    // Valid Base64 of valid JSON that lacks the fields of a draft, so only the draft check can
    // refuse it.
    const auto json = platform::Base64::encode("{\"title\":\"x\"}");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        const char* message;
    };
    // Each case fails at a different stage: decoding, parsing, draft fields, link scheme, the
    // imported page's scheme, and the length of a link read from standard input when the argument
    // is "-". The last case feeds ten mebibytes.
    const Case cases[] = {
        {"bad Base64", {"cuvo://draft?json=%25%25%25"}, "", "not Base64"},
        {"bad JSON",
         {"cuvo://draft?json=" + platform::Base64::encode("{\"title\":")},
         "",
         "not JSON"},
        {"JSON of no draft", {"cuvo://draft?json=" + json}, "", "“author” is missing"},
        {"another scheme", {"file:///etc/passwd"}, "", "not a Cuvo link"},
        {"an import of a local file",
         {"cuvo://import?url=file:///etc/passwd"},
         "",
         "http or https"},
        {"ten megabytes on standard input",
         {"-"},
         "cuvo://draft?json=" + std::string(10 * 1024 * 1024, 'A'),
         "too long"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        auto outcome = save(entry.arguments, entry.input);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(outcome.output.empty()) << outcome.output;
        EXPECT_NE(outcome.errors.find(entry.message), std::string::npos) << outcome.errors;
        // The first newline must be the last character, so the reason is a single line.
        EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1)
            << "one line: " << outcome.errors;
        // A refused link must not even create the recipes folder.
        EXPECT_TRUE(entries(defaultRecipes()).empty());
    }
}

TEST_F(CuvoSave, ATitleNamesOneFolderInsideTheRecipeFolder) {
    // Titles made of path parts, absolute paths and hidden names must each still give a single
    // folder directly inside the recipes folder.
    for (const char* title : {"../../x", "/etc/passwd", ".hidden", "..", "a/../../b"}) {
        SCOPED_TRACE(title);
        auto outcome = save({linkOf(lemonTart(title))});
        ASSERT_EQ(outcome.status, 0) << outcome.errors;
        // The output line minus its newline is the folder that was written.
        const fs::path folder = outcome.output.substr(0, outcome.output.size() - 1);
        EXPECT_EQ(folder.parent_path(), defaultRecipes());
        // The folder name must not start with a dot, so a title such as ".hidden" or ".." cannot
        // make a hidden folder or a parent reference.
        EXPECT_NE(folder.filename().string().front(), '.');
        EXPECT_TRUE(fs::exists(folder / "recipe.json"));
        EXPECT_EQ(textAt(jsonFile(folder / "recipe.json"), "name"), title)
            << "the recipe keeps its own title";
    }
    // The runtime folder is separate, so HOME must hold only the data tree after all five saves.
    EXPECT_EQ(entries(home_), (std::vector<std::string>{"data"})) << "nothing outside";
}

TEST_F(CuvoSave, AFolderThatCannotBeWrittenIsAClearErrorWithNothingHalfWritten) {
    // A file where the folder should be: refused whoever runs the test, root too.
    std::ofstream(home_ / "not-a-folder") << "x";
    auto outcome =
        save({"--recipes-dir", (home_ / "not-a-folder" / "recipes").string(), linkOf(lemonTart())});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.errors.find("Couldn’t save"), std::string::npos) << outcome.errors;
    EXPECT_TRUE(outcome.output.empty());
}

// An import link is any web page's to make: its page is not fetched from the user's own network
// (the test server's loopback address), unless the configuration allows it.
TEST_F(CuvoSave, ImportsThePageOfAnImportLink) {
    testing_support::LoopbackServer server;
    server.on("/tart", [](const testing_support::HttpRequest&) {
        return testing_support::HttpReply::html(completePage);
    });
    const auto page = platform::Url::parse(server.url("/tart"));
    const std::string link = model::ImportLink::url(*page)->absoluteString();
    // With no configuration, the loopback address is refused before any request is made.
    const auto refused = save({link});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(
        refused.errors.find("Cuvo doesn't import from addresses on your own network (127.0.0.1)."),
        std::string::npos)
        << refused.errors;
    EXPECT_TRUE(server.requests("/tart").empty()) << "nothing reached the server";
    EXPECT_TRUE(entries(defaultRecipes()).empty());

    // After the setting is written, the same link must go through and fetch the page.
    allowLinksIntoTheLocalNetwork();
    auto outcome = save({link});
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    const auto recipe = jsonFile(defaultRecipes() / "Lemon Tart" / "recipe.json");
    // The saved recipe records the page's address as its url.
    EXPECT_EQ(textAt(recipe, "url"), server.url("/tart"));
    EXPECT_FALSE(server.requests("/tart").empty());
}

TEST_F(CuvoSave, TheRecipeFolderComesFromOptionVariableConfigurationOrTheDataHome) {
    const fs::path option = home_ / "option", variable = home_ / "variable",
                   configured = home_ / "configured";
    // The configuration file sets recipes-dir after a comment line, so the parser must skip
    // comments.
    fs::create_directories(home_ / "config" / "cuvo");
    std::ofstream(home_ / "config" / "cuvo" / "cuvo.conf")
        << "# where recipes go\nrecipes-dir = " << configured.string() << "\n";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::map<std::string, std::optional<std::string>> environment;
        fs::path expected;
    };
    // Each case removes one source: the option beats the variable, and the variable beats the
    // configuration. The XDG default is the folder the first test checks.
    const Case cases[] = {
        {"option",
         {"--recipes-dir", option.string()},
         {{"CUVO_RECIPES_DIR", variable.string()}},
         option},
        {"variable", {}, {{"CUVO_RECIPES_DIR", variable.string()}}, variable},
        {"configuration", {}, {}, configured},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        auto arguments = entry.arguments;
        arguments.push_back(linkOf(lemonTart()));
        auto outcome = save(arguments, "", entry.environment);
        ASSERT_EQ(outcome.status, 0) << outcome.errors;
        EXPECT_EQ(outcome.output, (entry.expected / "Lemon Tart").string() + "\n");
    }
}

TEST_F(CuvoSave, UsageErrorsExitTwo) {
    // No argument, two links, --list together with a link, and an unknown option each count as a
    // usage error.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"a", "b"},
                                                      {"--list", "cuvo://draft?json="},
                                                      {"--frobnicate"}}) {
        auto outcome = save(arguments);
        EXPECT_EQ(outcome.status, 2) << outcome.errors;
        EXPECT_NE(outcome.errors.find("usage: cuvo-save"), std::string::npos);
    }
    // --help is not an error: it exits 0 and prints its text, which names the recipes-dir option,
    // on standard output.
    auto help = save({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("recipes-dir"), std::string::npos);
}

TEST_F(CuvoSave, TellsTheDesktopAndOpensTheFolderWhenAsked) {
    testing_support::SessionBus bus;
    testing_support::FakeNotificationServer server(bus.address());
    testing_support::TemporaryDesktop desktop;
    const auto fileManager = desktop.script("files", "printf '%s' \"$1\" > opened\n");
    desktop.installApplication("files.desktop", "Name=Files\nExec=" + fileManager.string() +
                                                    " %u\nMimeType=inode/directory;\n");
    desktop.setDefault("inode/directory", "files.desktop");
    auto environment = desktop.environment();
    // The desktop's environment replaces the fixture's. Its bus address and any CUVO_ variable are
    // dropped so only the test's bus and the explicit --recipes-dir apply.
    std::erase_if(environment, [](const std::string& entry) {
        return entry.starts_with("DBUS_SESSION_BUS_ADDRESS=") || entry.starts_with("CUVO_");
    });
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());

    const fs::path recipes = home_ / "recipes";
    const auto outcome = testing_support::runProgram(
        {(testing_support::binaryDir() / "apps" / "cuvo-save").string(), "--yes", "--recipes-dir",
         recipes.string(), linkOf(lemonTart("Fish & Chips"))},
        environment);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    const fs::path folder = recipes / "Fish & Chips";
    // The program has already exited when its output is checked, even though the notification's
    // action has not been used yet.
    EXPECT_EQ(outcome.output, folder.string() + "\n") << "it does not wait for the user";

    ASSERT_TRUE(server.waitForNotifications(1));
    const auto shown = server.notifications().at(0);
    EXPECT_EQ(shown.summary, "Saved “Fish & Chips” to Recipes");
    EXPECT_EQ(shown.body, folder.string());
    EXPECT_NE(std::find(shown.actions.begin(), shown.actions.end(),
                        std::pair<std::string, std::string>{"open", "Open Folder"}),
              shown.actions.end());

    // Pressing the notification's action; the program that showed it has already exited.
    server.emitActionInvoked(shown.id, "open");
    const fs::path opened = desktop.folder() / "opened";
    // Polls every 50 ms, up to 200 times (about 10 seconds), until the file manager has written
    // its argument.
    for (int i = 0; i < 200 && readFile(opened).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(readFile(opened), platform::Url::forFile(folder.string())->absoluteString());
}

// Started by a browser, nobody reads standard error: the reason goes to the desktop too.
TEST_F(CuvoSave, AFailureIsShownOnTheDesktopWhenNobodyReadsStandardError) {
    testing_support::SessionBus bus;
    testing_support::FakeNotificationServer server(bus.address());
    testing_support::LoopbackServer web;
    web.on("/gone", testing_support::HttpReply::html("<h1>Gone</h1>", 404));
    // Lets the /gone page be fetched, so that case fails on its 404 status and not on the
    // local-network refusal.
    allowLinksIntoTheLocalNetwork();
    // Shows a link that a page sent while the test holds this.
    const platform::UniqueFd otherLink(
        ::open((receipts() / "link.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    // yes picks save, which adds --yes, or open, which runs as a browser would. With no display or
    // terminal, open cannot show a page's link. anotherLinkOpen holds the lock during the run.
    const struct Case {
        const char* name;
        std::string link;
        std::string reason;
        bool yes = true;
        bool anotherLinkOpen = false;
    } cases[] = {
        {"a damaged link", "cuvo://draft?json=%21%21%21", "not Base64"},
        {"a page that is gone",
         model::ImportLink::url(*platform::Url::parse(web.url("/gone")))->absoluteString(),
         "HTTP 404"},
        {"a page's link with nowhere to show it", linkOf(lemonTart()),
         "there is no display or terminal to show this one on", false},
        {"a page's link while another is shown", linkOf(lemonTart()),
         "Another link is open in Cuvo. Close its sheet, then open this link again.", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.anotherLinkOpen) {
            // The lock is taken just before the run and released right after it, so only the case
            // that asks for it sees another link open.
            ASSERT_EQ(::flock(otherLink.get(), LOCK_EX), 0);
        }
        const auto environment = std::map<std::string, std::optional<std::string>>{
            {"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
        const auto outcome =
            c.yes ? save({c.link}, "", environment) : open({c.link}, "", environment);
        ::flock(otherLink.get(), LOCK_UN);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(entries(defaultRecipes()).empty()) << "nothing is written";
        EXPECT_NE(outcome.errors.find(c.reason), std::string::npos) << outcome.errors;
        bool shown = false;
        // Polls every 50 ms, up to 100 times, for a failure notification whose body holds the same
        // reason as standard error.
        for (int i = 0; i < 100 && !shown; ++i) {
            for (const auto& notification : server.notifications())
                shown = shown || (notification.summary == "Couldn’t save the recipe" &&
                                  notification.body.find(c.reason) != std::string::npos);
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(shown) << "the reason reached the desktop";
    }
}

// The sheet's own Save leaves a receipt for its link: the link is kept at once, once. A Save that
// the sheet withdrew (Cancel while saving) writes nothing.
TEST_F(CuvoSave, TheSheetsSaveIsKeptAtOnceAndOnlyOnce) {
    const std::string link = linkOf(lemonTart());
    // A receipt in the runtime folder marks the link as the sheet's own Save, so open saves it
    // without showing it first.
    ASSERT_TRUE(import::HandoffReceipt::issue(link, receipts()));
    const auto saved = open({link});
    ASSERT_EQ(saved.status, 0) << saved.errors;
    EXPECT_EQ(saved.output, (defaultRecipes() / "Lemon Tart").string() + "\n");

    // The first save used up the receipt, so the same link now counts as a page's link and fails
    // with no display.
    const auto again = open({link});
    EXPECT_EQ(again.status, 1) << "the same link again is a page's link, shown first";
    EXPECT_NE(again.errors.find("no display or terminal"), std::string::npos) << again.errors;

    const std::string cancelled = linkOf(lemonTart("Cancelled Tart"));
    auto receipt = import::HandoffReceipt::issue(cancelled, receipts());
    // A withdrawn receipt stands for a Cancel during saving; the run must refuse it and write
    // nothing.
    ASSERT_TRUE(receipt && receipt->withdraw());
    const auto withdrawn = open({cancelled});
    EXPECT_EQ(withdrawn.status, 1);
    EXPECT_NE(withdrawn.errors.find("cancelled"), std::string::npos) << withdrawn.errors;
    // Only the first save's folder exists.
    EXPECT_EQ(entries(defaultRecipes()), std::vector<std::string>{"Lemon Tart"});
}

TEST_F(CuvoSave, AnImportShowsItsProgressOnTheDesktop) {
    allowLinksIntoTheLocalNetwork();
    testing_support::SessionBus bus;
    testing_support::FakeNotificationServer server(bus.address());
    testing_support::LoopbackServer web;
    web.on("/tart", [](const testing_support::HttpRequest&) {
        return testing_support::HttpReply::html(completePage);
    });
    const auto page = platform::Url::parse(web.url("/tart"));
    const auto outcome = save({model::ImportLink::url(*page)->absoluteString()}, "",
                              {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    ASSERT_EQ(outcome.status, 0) << outcome.errors;

    // The first notification announces the import with the page's address. The second one reports
    // the save.
    ASSERT_TRUE(server.waitForNotifications(2));
    const auto shown = server.notifications();
    EXPECT_EQ(shown[0].summary, "Importing the recipe…");
    EXPECT_EQ(shown[0].body, web.url("/tart"));
    // The progress notification must be closed when the import ends, and no other notification may
    // be closed.
    EXPECT_EQ(server.closeRequests(), std::vector<std::uint32_t>{shown[0].id})
        << "it goes when the import ends";
    EXPECT_EQ(shown[1].summary, "Saved “Lemon Tart” to Recipes");
}
