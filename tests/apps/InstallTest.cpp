// The installed tree: the desktop entry and the file managers' actions that offer the sheet for
// PDFs and images, the entry that makes cuvo-save the handler of cuvo:// links, the
// native-messaging manifests through which the browsers find the host, the manual pages, and the
// whole path from a shared file to a recipe folder as a user with nothing but this tree installed
// goes it, in the terminal sheet.

#include "cuvo/import/HandoffReceipt.h"
#include "cuvo/model/ImportLink.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/RuntimeFolder.h"
#include "support/LoopbackServer.h"
#include "support/ProgramRun.h"
#include "support/TemporaryDesktop.h"
#include "support/TemporaryFolder.h"
#include "support/TerminalSession.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace cuvo;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using testing_support::readFile;

// Runs a command through the shell (all arguments are the test's own paths) and gives its output.
std::string commandOutput(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int result = ::pclose(pipe);
    if (status)
        *status = result;
    return output;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// An installation into DESTDIR `root`: its prefix, given to `cmake --install` or the configured
// one, and the files that install_manifest.txt lists.
struct Installation {
    fs::path root;
    fs::path prefix;
    std::vector<std::string> manifest;
    std::string output;
    int status = -1;
};

Installation install(const fs::path& root, const std::optional<fs::path>& prefix) {
    Installation installation;
    installation.root = root;
    fs::remove_all(root);
    const fs::path build = testing_support::binaryDir();
    const fs::path copy = fs::path(root).concat(".manifest");
    // Tests that install at the same time share the build tree's install_manifest.txt: one at a
    // time, copying it before the next install.
    installation.output = commandOutput(
        "flock " + quoted(build / "install.lock") +
            R"( sh -c 'root=$1 cmake=$2 build=$3 copy=$4; shift 4;)"
            R"( DESTDIR="$root" "$cmake" --install "$build" "$@" &&)"
            R"( cp "$build/install_manifest.txt" "$copy"' sh )" +
            quoted(root) + " " + quoted(CUVO_CMAKE_COMMAND) + " " + quoted(build) + " " +
            quoted(copy) + (prefix ? " --prefix " + quoted(*prefix) : "") + " 2>&1",
        &installation.status);
    std::istringstream lines(readFile(copy));
    fs::remove(copy);
    for (std::string line; std::getline(lines, line);)
        installation.manifest.push_back(line);
    installation.prefix =
        prefix ? *prefix
               : fs::path(commandOutput("sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' " +
                                        quoted(build / "CMakeCache.txt") + " | tr -d '\\n'"));
    return installation;
}

class InstalledTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree_ = new Installation(
            install(fs::temp_directory_path() / ("cuvo-install-" + std::to_string(::getpid())),
                    std::nullopt));
        ASSERT_EQ(tree_->status, 0) << tree_->output;
        prefix_ = &tree_->prefix;
    }
    static void TearDownTestSuite() {
        fs::remove_all(tree_->root);
        delete tree_;
    }

    // An installed file by its final absolute path.
    static fs::path installed(const fs::path& path) { return tree_->root / path.relative_path(); }

    // An installed desktop entry's text, once desktop-file-validate has found nothing wrong in it.
    static std::string validEntry(const std::string& id) {
        const fs::path entry = installed(*prefix_ / "share/applications" / id);
        EXPECT_TRUE(fs::exists(entry)) << id;
        int status = 0;
        const std::string output =
            commandOutput("desktop-file-validate " + quoted(entry) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << output;
        return readFile(entry);
    }

    static Installation* tree_;
    static const fs::path* prefix_;
};

Installation* InstalledTree::tree_ = nullptr;
const fs::path* InstalledTree::prefix_ = nullptr;

platform::JsonValue manifest(const fs::path& path) {
    return platform::Json::parse(readFile(path)).value_or(platform::JsonValue{});
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The sheet is offered for PDFs and images by the action menus of the file managers, and under
// "Open With" as an application that lists no types.
TEST_F(InstalledTree, FileManagersOfferTheSheetForPDFsAndImages) {
    const std::string entry = validEntry("cuvo-share.desktop");
    // Started from the applications menu, with no file, the sheet asks for files.
    EXPECT_TRUE(contains(entry, "\nExec=cuvo-share --choose %F\n"));
    EXPECT_FALSE(contains(entry, "MimeType=")) << "a listed type makes it the type's fallback";
    EXPECT_FALSE(contains(entry, "NoDisplay=true")) << "\"Open With\" lists only shown entries";
    EXPECT_TRUE(
        fs::exists(installed(*prefix_ / "share/icons/hicolor/scalable/apps/cuvo-share.svg")));

    const struct Action {
        const char* file;
        const char* types; // the key that lists them
    } actions[] = {
        {"share/kio/servicemenus/cuvo-share.desktop", "\nMimeType="},
        {"share/nemo/actions/cuvo-share.nemo_action", "\nMimetypes="},
        {"share/file-manager/actions/cuvo-share.desktop", "\nMimeTypes="},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.file);
        const std::string text = readFile(installed(*prefix_ / action.file));
        EXPECT_TRUE(contains(text, "\nExec=cuvo-share %F\n")) << text;
        for (const char* type :
             {"application/pdf;", "image/jpeg;", "image/png;", "image/heic;", "image/webp;"})
            EXPECT_TRUE(contains(text, action.types + std::string(type)) ||
                        contains(text, ";" + std::string(type)))
                << type;
    }
    const auto permissions =
        fs::status(installed(*prefix_ / actions[0].file)).permissions() & fs::perms::owner_exec;
    EXPECT_NE(permissions, fs::perms::none) << "KIO runs only executable service menus in a home";
}

TEST_F(InstalledTree, ManualPagesAreInstalled) {
    for (const char* program : {"cuvo-share", "cuvo-import", "cuvo-save", "cuvo-native-host"})
        EXPECT_TRUE(
            fs::exists(installed(*prefix_ / "share/man/man1" / (program + std::string(".1")))))
            << program;
}

// Everything installed is under DESTDIR and the prefix, and the manifests name the host that this
// install put there: for the configured prefix and for one given to `cmake --install`.
TEST_F(InstalledTree, ManifestsPointAtTheInstalledHostUnderThePrefix) {
    const Installation elsewhere =
        install(fs::temp_directory_path() / ("cuvo-install-prefix-" + std::to_string(::getpid())),
                fs::path("/opt/cuvo-elsewhere"));
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.output;
    for (const Installation* installation : {static_cast<const Installation*>(tree_), &elsewhere}) {
        SCOPED_TRACE(installation->prefix);
        // install_manifest.txt names the files by their final paths, without DESTDIR.
        const std::string prefix = installation->prefix.string() + "/";
        ASSERT_FALSE(installation->manifest.empty());
        for (const auto& file : installation->manifest) {
            EXPECT_TRUE(file.starts_with(prefix)) << file;
            EXPECT_TRUE(fs::exists(installation->root / fs::path(file).relative_path())) << file;
        }
        const fs::path under = installation->root / installation->prefix.relative_path();
        for (const auto& entry : fs::recursive_directory_iterator(installation->root)) {
            const std::string path = entry.path().string();
            EXPECT_TRUE(path.starts_with(under.string()) || under.string().starts_with(path + "/"))
                << path;
        }

        const fs::path host = installation->prefix / "bin/cuvo-native-host";
        ASSERT_TRUE(fs::exists(installation->root / host.relative_path()));
        for (const char* browser : {"chromium", "firefox"}) {
            SCOPED_TRACE(browser);
            const fs::path file = installation->prefix / "share/cuvo/native-messaging" / browser /
                                  "app.cuvo.share.json";
            EXPECT_NE(std::find(installation->manifest.begin(), installation->manifest.end(),
                                file.string()),
                      installation->manifest.end())
                << "install_manifest.txt lists it";
            const platform::JsonValue m = manifest(installation->root / file.relative_path());
            ASSERT_NE(m.member("path"), nullptr);
            EXPECT_EQ(*m.member("path"), platform::JsonValue(host.string()));
            EXPECT_EQ(*m.member("name"), platform::JsonValue("app.cuvo.share"));
            EXPECT_EQ(*m.member("type"), platform::JsonValue("stdio"));
        }
    }
    fs::remove_all(elsewhere.root);
}

TEST_F(InstalledTree, ManifestsAllowTheExtension) {
    const fs::path manifests = *prefix_ / "share/cuvo/native-messaging";
    const platform::JsonValue chromium =
        manifest(installed(manifests / "chromium/app.cuvo.share.json"));
    const platform::JsonValue firefox =
        manifest(installed(manifests / "firefox/app.cuvo.share.json"));

    // The extension's fixed identities, as its own manifest declares them.
    const platform::JsonValue extension =
        platform::Json::parse(readFile(installed(*prefix_ / "share/cuvo/extension/manifest.json")))
            .value_or(platform::JsonValue{});
    ASSERT_NE(extension.member("key"), nullptr);
    // Chromium's id: the first 32 hex digits of the key's SHA-256, written with the letters a to p.
    const std::string id =
        commandOutput("printf %s " + *extension.member("key")->asString() +
                      " | base64 -d | sha256sum | cut -c1-32 | tr 0-9a-f a-p | tr -d '\\n'");
    ASSERT_EQ(id.size(), 32u);
    ASSERT_NE(chromium.member("allowed_origins"), nullptr);
    EXPECT_EQ(*chromium.member("allowed_origins"),
              platform::JsonValue(
                  platform::JsonArray{platform::JsonValue("chrome-extension://" + id + "/")}));
    const platform::JsonValue* gecko =
        extension.member("browser_specific_settings")->member("gecko");
    ASSERT_NE(firefox.member("allowed_extensions"), nullptr);
    EXPECT_EQ(*firefox.member("allowed_extensions"),
              platform::JsonValue(platform::JsonArray{*gecko->member("id")}));
    EXPECT_TRUE(fs::exists(installed(*prefix_ / "share/cuvo/extension/background.js")));
}

// Installing never changes which program opens a user's files: a viewer the user made the
// default, or the one a system folder lists when the user named none, still opens PDFs and
// images with the installed tree's share first among the data folders, for GIO and xdg-mime.
TEST_F(InstalledTree, InstallingChangesNoDefaultApplication) {
    const std::string viewer = "[Desktop Entry]\nType=Application\nName=Viewer\n"
                               "Exec=true %F\nMimeType=application/pdf;image/png;image/jpeg;\n";
    const char* types[] = {"application/pdf", "image/png", "image/jpeg"};
    const struct Case {
        const char* title;
        bool userDefault; // else a system folder lists the viewer, and no default is named
    } cases[] = {{"The User's Default", true}, {"A System Viewer, No Default", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        testing_support::TemporaryDesktop desktop;
        const fs::path system = desktop.folder() / "system";
        fs::create_directories(system / "applications");
        if (c.userDefault) {
            desktop.installApplication("viewer.desktop", viewer.substr(viewer.find("Name=")));
            desktop.indexApplications();
            for (const char* type : types)
                desktop.setDefault(type, "viewer.desktop");
        } else {
            std::ofstream(system / "applications" / "viewer.desktop") << viewer;
            const auto index = testing_support::runProgram(
                {"/usr/bin/update-desktop-database", (system / "applications").string()});
            ASSERT_EQ(index.status, 0) << index.errors;
        }
        // What each lookup answers for `type` with these data folders.
        const auto defaults = [&](const std::vector<fs::path>& folders, const char* type) {
            desktop.setDataFolders(folders);
            auto variables = desktop.variables();
            // Nothing that would make xdg-mime ask a desktop's own tool instead.
            for (const char* name :
                 {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "KDE_FULL_SESSION",
                  "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "XDG_SESSION_DESKTOP"})
                variables[name] = std::nullopt;
            // GIO passes over an entry whose program is not on PATH.
            variables["PATH"] = installed(*prefix_ / "bin").string() + ":/usr/bin:/bin";
            const auto environment = testing_support::environmentWith(variables);
            const auto gio =
                testing_support::runProgram({CUVO_DESKTOP_PROBE, "default", type}, environment);
            const auto xdgMime = testing_support::runProgram(
                {"/usr/bin/xdg-mime", "query", "default", type}, environment);
            return std::pair(gio.output.substr(0, gio.output.find('\0')), xdgMime.output);
        };
        for (const char* type : types) {
            SCOPED_TRACE(type);
            const auto before = defaults({system}, type);
            EXPECT_EQ(before,
                      std::pair(std::string("viewer.desktop"), std::string("viewer.desktop\n")));
            EXPECT_EQ(defaults({installed(*prefix_ / "share"), system}, type), before);
        }
    }
}

using testing_support::TerminalSession;

// A user's home with nothing but the installed tree: its desktop entries are the only ones, its
// programs come first on PATH, and there is no display and no session bus.
class InstalledHome : public InstalledTree {
protected:
    void SetUp() override {
        InstalledTree::SetUp();
        fs::create_directory(runtime());
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
    }

    // The session's runtime folder, where the sheet leaves receipts for its Save.
    fs::path runtime() const { return home_ / "runtime"; }

    std::map<std::string, std::optional<std::string>> changes(bool withTree = true) const {
        const fs::path share = installed(*prefix_ / "share");
        return {{"HOME", home_.string()},
                {"XDG_DATA_HOME", (home_ / "data").string()},
                {"XDG_CONFIG_HOME", (home_ / "config").string()},
                {"XDG_DATA_DIRS", withTree ? share.string() : (home_ / "none").string()},
                {"XDG_CONFIG_DIRS", (home_ / "none").string()},
                {"PATH", installed(*prefix_ / "bin").string() + ":/usr/bin:/bin"},
                {"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                {"XDG_RUNTIME_DIR", runtime().string()},
                {"CUVO_RECIPES_DIR", std::nullopt},
                {"TERM", "xterm"}};
    }

    fs::path recipes() const { return home_ / "data" / "cuvo" / "recipes"; }

    testing_support::TemporaryFolder folder_{"cuvo-installed-home"};
    const fs::path& home_ = folder_.path();
};

TEST_F(InstalledTree, TheSaveEntryReceivesCuvoLinks) {
    const std::string text = validEntry("cuvo-save.desktop");
    for (const char* line :
         {"\nExec=cuvo-save %u\n", "\nNoDisplay=true\n", "\nMimeType=x-scheme-handler/cuvo;\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_TRUE(fs::exists(installed(*prefix_ / "bin/cuvo-save")));
}

TEST_F(InstalledHome, SaveInTheTerminalSheetPutsTheRecipeInTheFolder) {
    TerminalSession sheet({installed(*prefix_ / "bin/cuvo-share").string(),
                           (testing_support::sourceDir() / "examples" / "recipe.pdf").string()},
                          testing_support::environmentWith(changes()));
    ASSERT_TRUE(sheet.waitFor("Save (Enter)", 120s)) << sheet.transcript;
    sheet.type("\r");
    EXPECT_EQ(sheet.exitStatus(60s), 0) << sheet.transcript;
    EXPECT_NE(sheet.transcript.find("Saved to Cuvo"), std::string::npos) << sheet.transcript;
    EXPECT_EQ(sheet.transcript.find("cuvo://"), std::string::npos)
        << "the handler's output never reaches the sheet: " << sheet.transcript;

    const fs::path folder = recipes() / "Tomato Basil Pasta";
    EXPECT_TRUE(fs::exists(folder / "full.jpg"));
    const auto recipe =
        platform::Json::parse(readFile(folder / "recipe.json")).value_or(platform::JsonValue{});
    ASSERT_NE(recipe.member("name"), nullptr);
    EXPECT_EQ(*recipe.member("name"), platform::JsonValue("Tomato Basil Pasta"));
}

// The browser shares a page it could open only signed in; a downloader gets the sign-in page. What
// the sheet showed is what is saved, and nothing is downloaded again.
TEST_F(InstalledHome, APageSharedFromBehindASignInIsSavedAsItWasShown) {
    testing_support::LoopbackServer server;
    server.on("/pie-crust",
              testing_support::HttpReply::html(
                  "<html><head><title>Sign in – The Pastry Page</title></head>"
                  "<body><form><input name=user><input name=password></form></body></html>"));
    const fs::path html = home_ / "pie-crust.html";
    std::ofstream(html, std::ios::binary) << R"(<!doctype html><html><head>
<title>Pie Crust | The Pastry Page</title>
<script type="application/ld+json">{"@context":"https://schema.org","@type":"Recipe",
"name":"Pie Crust","recipeIngredient":["250 g plain flour","½ tsp salt",
"180 g cold butter, diced","1 tbsp sugar","4–6 tbsp ice water"],
"recipeInstructions":["Whisk the flour, salt and sugar.","Rub in the butter.",
"Add the water a spoon at a time.","Wrap and chill for an hour.","Roll out and line the tin."]}
</script></head><body></body></html>)";
    TerminalSession sheet({installed(*prefix_ / "bin/cuvo-share").string(), "--page-url",
                           server.url("/pie-crust"), "--page-html", html.string()},
                          testing_support::environmentWith(changes()));
    ASSERT_TRUE(sheet.waitFor("Save (Enter)", 120s)) << sheet.transcript;
    // The rest of the frame may still be on its way.
    EXPECT_TRUE(sheet.waitFor("5 ingredients   5 steps", 30s)) << sheet.transcript;
    sheet.type("\r");
    EXPECT_EQ(sheet.exitStatus(60s), 0) << sheet.transcript;
    EXPECT_NE(sheet.transcript.find("Saved to Cuvo"), std::string::npos) << sheet.transcript;

    const auto recipe = platform::Json::parse(readFile(recipes() / "Pie Crust" / "recipe.json"))
                            .value_or(platform::JsonValue{});
    ASSERT_NE(recipe.member("name"), nullptr) << "saved as the page the sheet showed";
    EXPECT_EQ(*recipe.member("name"), platform::JsonValue("Pie Crust"));
    ASSERT_NE(recipe.member("recipeIngredient"), nullptr);
    EXPECT_EQ(recipe.member("recipeIngredient")->asArray()->size(), 5u);
    ASSERT_NE(recipe.member("recipeInstructions"), nullptr);
    EXPECT_EQ(recipe.member("recipeInstructions")->asArray()->size(), 5u);
    EXPECT_TRUE(server.requests("/pie-crust").empty()) << "nothing downloaded the page again";
}

TEST_F(InstalledHome, WithoutAHandlerTheSheetKeepsTheDraftAndSaysWhy) {
    TerminalSession sheet({installed(*prefix_ / "bin/cuvo-share").string(),
                           (testing_support::sourceDir() / "examples" / "recipe.pdf").string()},
                          testing_support::environmentWith(changes(false)));
    ASSERT_TRUE(sheet.waitFor("Save (Enter)", 120s)) << sheet.transcript;
    sheet.transcript.clear();
    sheet.type("\r");
    ASSERT_TRUE(sheet.waitFor("No application is set to open cuvo links", 30s)) << sheet.transcript;
    ASSERT_TRUE(sheet.waitFor("Save (Enter)", 5s)) << "Save can be pressed again";
    EXPECT_TRUE(sheet.waitFor("Tomato Basil Pasta", 5s))
        << "the draft is still shown: " << sheet.transcript;
    sheet.type("q");
    EXPECT_EQ(sheet.exitStatus(30s), 0) << sheet.transcript;
    EXPECT_FALSE(fs::exists(recipes()));
}

// A link that a web page sent is shown in the sheet, and kept only when the user saves it there.
TEST_F(InstalledHome, ALinkFromAPageIsShownFirstAndKeptOnlyOnSave) {
    model::RecipeDraft draft;
    draft.title = "Router Admin";
    draft.ingredients = {"1 password"};
    draft.steps.emplace_back(std::nullopt, std::vector<std::string>{"Send it to me."});
    const std::string link = model::ImportLink::url(draft, nullptr)->absoluteString();
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "Save" : "Cancel");
        TerminalSession sheet({installed(*prefix_ / "bin/cuvo-save").string(), link},
                              testing_support::environmentWith(changes()));
        ASSERT_TRUE(sheet.waitFor("Save (Enter)", 60s)) << sheet.transcript;
        EXPECT_TRUE(sheet.waitFor("A link opened this recipe.", 30s)) << sheet.transcript;
        EXPECT_FALSE(fs::exists(recipes())) << "nothing is written before Save";
        sheet.type(saved ? "\r" : "q");
        EXPECT_EQ(sheet.exitStatus(60s), 0) << sheet.transcript;
        EXPECT_EQ(fs::exists(recipes() / "Router Admin" / "recipe.json"), saved);
    }
}

// One link's sheet at a time, also when the program that opened it is gone.
TEST_F(InstalledHome, WhileALinksSheetIsOpenAnotherLinkIsRefused) {
    model::RecipeDraft draft;
    draft.title = "First";
    draft.ingredients = {"1 egg"};
    const std::string first = model::ImportLink::url(draft, nullptr)->absoluteString();
    draft.title = "Second";
    const std::string second = model::ImportLink::url(draft, nullptr)->absoluteString();
    TerminalSession sheet({installed(*prefix_ / "bin/cuvo-save").string(), first},
                          testing_support::environmentWith(changes()));
    ASSERT_TRUE(sheet.waitFor("Save (Enter)", 60s)) << sheet.transcript;
    ASSERT_EQ(::kill(sheet.processId(), SIGKILL), 0);
    const auto refused =
        testing_support::runProgram({installed(*prefix_ / "bin/cuvo-save").string(), second},
                                    testing_support::environmentWith(changes()));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("Another link is open in Cuvo."), std::string::npos)
        << refused.errors;
    sheet.type("q");
    EXPECT_FALSE(fs::exists(recipes()));
}

// The handler as the sheet starts it (the same lookup and launch, in a program of the tests'
// own): with the receipt the sheet's Save leaves, the desktop's display, or none, changes nothing.
// Without one, and with nowhere to show the link, nothing is written and the handler says why.
TEST_F(InstalledHome, TheInstalledHandlerSavesWithAndWithoutADisplay) {
    testing_support::VirtualDisplay display;
    const struct Case {
        const char* title;
        std::optional<std::string> display;
    } cases[] = {{"Without a Display", std::nullopt}, {"On a Display", display.name()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto environment = changes();
        environment["DISPLAY"] = c.display;
        model::RecipeDraft draft;
        draft.title = c.title;
        draft.ingredients = {"1 lemon"};
        draft.steps.emplace_back(std::nullopt, std::vector<std::string>{"Squeeze it."});
        const auto link = model::ImportLink::url(draft, nullptr);
        ASSERT_TRUE(link);
        const auto open = [&] {
            return testing_support::runProgram(
                {CUVO_DESKTOP_PROBE, "open", link->absoluteString(), "--reporting", "cuvo-save"},
                testing_support::environmentWith(environment));
        };
        if (!c.display) {
            const auto refused = open();
            EXPECT_NE(refused.output.find("no display or terminal to show this one on"),
                      std::string::npos)
                << refused.output << refused.errors;
            EXPECT_FALSE(fs::exists(recipes() / c.title));
        }
        ASSERT_TRUE(import::HandoffReceipt::issue(link->absoluteString(),
                                                  *platform::RuntimeFolder::within(runtime())));
        const auto run = open();
        EXPECT_EQ(run.output, "taken\n" + (recipes() / c.title).string()) << run.errors;
        EXPECT_TRUE(fs::exists(recipes() / c.title / "recipe.json"));
    }
}

} // namespace
