// The installed tree: the desktop entry that offers the sheet for PDFs and images, the one that
// makes cuvo-save the handler of cuvo:// links, the native-messaging manifests through which the
// browsers find the host, and the whole path from a shared file to a recipe folder as a user
// with nothing but this tree installed goes it, in the terminal sheet.

#include "cuvo/model/ImportLink.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/Process.h"
#include "cuvo/platform/UniqueFd.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <unistd.h>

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

class InstalledTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::temp_directory_path() /
                             ("cuvo-install-" + std::to_string(::getpid())));
        fs::remove_all(*root_);
        int status = 0;
        const std::string output =
            commandOutput("DESTDIR=" + quoted(*root_) + " " + quoted(CUVO_CMAKE_COMMAND) +
                              " --install " + quoted(testing_support::binaryDir()) + " 2>&1",
                          &status);
        ASSERT_EQ(status, 0) << output;
        prefix_ =
            new fs::path(commandOutput("sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' " +
                                       quoted(testing_support::binaryDir() / "CMakeCache.txt")));
        while (!prefix_->empty() && prefix_->string().back() == '\n')
            *prefix_ = prefix_->string().substr(0, prefix_->string().size() - 1);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root_);
        delete root_;
        delete prefix_;
    }

    // An installed file by its final absolute path.
    static fs::path installed(const fs::path& path) { return *root_ / path.relative_path(); }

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

    static platform::JsonValue manifest(const fs::path& path) {
        return platform::Json::parse(readFile(installed(path))).value_or(platform::JsonValue{});
    }

    static fs::path* root_;
    static fs::path* prefix_;
};

fs::path* InstalledTree::root_ = nullptr;
fs::path* InstalledTree::prefix_ = nullptr;

TEST_F(InstalledTree, DesktopEntryOffersTheSheetForPDFsAndImages) {
    const std::string text = validEntry("cuvo-share.desktop");
    EXPECT_NE(text.find("\nExec=cuvo-share %F\n"), std::string::npos);
    for (const char* type :
         {"application/pdf;", "image/jpeg;", "image/png;", "image/heic;", "image/webp;"})
        EXPECT_NE(text.find(type), std::string::npos) << type;
    EXPECT_TRUE(
        fs::exists(installed(*prefix_ / "share/icons/hicolor/scalable/apps/cuvo-share.svg")));
}

TEST_F(InstalledTree, ManifestsPointAtTheInstalledHost) {
    const fs::path host = *prefix_ / "bin/cuvo-native-host";
    ASSERT_TRUE(fs::exists(installed(host)));
    ASSERT_TRUE(fs::exists(installed(*prefix_ / "bin/cuvo-share")));

    const platform::JsonValue chromium =
        manifest("/etc/chromium/native-messaging-hosts/app.cuvo.share.json");
    const platform::JsonValue firefox =
        manifest("/usr/lib/mozilla/native-messaging-hosts/app.cuvo.share.json");
    for (const platform::JsonValue* m : {&chromium, &firefox}) {
        ASSERT_NE(m->member("path"), nullptr);
        EXPECT_EQ(*m->member("path"), platform::JsonValue(host.string()));
        EXPECT_EQ(*m->member("name"), platform::JsonValue("app.cuvo.share"));
        EXPECT_EQ(*m->member("type"), platform::JsonValue("stdio"));
    }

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
    EXPECT_EQ(*chromium.member("allowed_origins"),
              platform::JsonValue(
                  platform::JsonArray{platform::JsonValue("chrome-extension://" + id + "/")}));
    const platform::JsonValue* gecko =
        extension.member("browser_specific_settings")->member("gecko");
    EXPECT_EQ(*firefox.member("allowed_extensions"),
              platform::JsonValue(platform::JsonArray{*gecko->member("id")}));
    EXPECT_TRUE(fs::exists(installed(*prefix_ / "share/cuvo/extension/background.js")));
}

// A program on a pseudo-terminal, as a user at a terminal runs it: the test reads what it draws
// and types keys.
class TerminalSession {
public:
    TerminalSession(const std::vector<std::string>& arguments,
                    std::vector<std::string> environment) {
        int ours = -1, theirs = -1;
        winsize size{};
        size.ws_row = 40;
        size.ws_col = 100;
        if (::openpty(&ours, &theirs, nullptr, nullptr, &size) != 0)
            throw std::system_error(errno, std::generic_category(), "openpty");
        terminal_.reset(ours);
        platform::UniqueFd program(theirs);
        platform::Process::Options options;
        options.arguments = arguments;
        options.environment = std::move(environment);
        options.descriptors = {{0, program.get()}, {1, program.get()}, {2, program.get()}};
        process_.emplace(options);
    }

    // Reads what the program draws until `text` has appeared, or `wait` has passed.
    bool waitFor(const std::string& text, std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (transcript.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms || !readSome(left))
                return false;
        }
        return true;
    }

    void type(const std::string& keys) {
        [[maybe_unused]] auto written = ::write(terminal_.get(), keys.data(), keys.size());
    }

    // The exit status once the program has ended; -1 when it did not within `wait`.
    int exitStatus(std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (readSome(50ms) && std::chrono::steady_clock::now() < deadline) {
        }
        auto exit = process_->waitUntil(deadline);
        return exit && exit->code ? *exit->code : -1;
    }

    std::string transcript;

private:
    bool readSome(std::chrono::milliseconds wait) {
        pollfd readable{terminal_.get(), POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(wait.count())) <= 0)
            return true; // nothing yet
        char buffer[4096];
        const ssize_t n = ::read(terminal_.get(), buffer, sizeof buffer);
        if (n > 0)
            transcript.append(buffer, static_cast<std::size_t>(n));
        return n > 0 || (n < 0 && errno == EINTR); // EIO once the program closed its side
    }

    platform::UniqueFd terminal_;
    std::optional<platform::Process> process_;
};

// A user's home with nothing but the installed tree: its desktop entries are the only ones, its
// programs come first on PATH, and there is no display and no session bus.
class InstalledHome : public InstalledTree {
protected:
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
                {"XDG_RUNTIME_DIR", std::nullopt},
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

TEST_F(InstalledHome, WithoutAHandlerTheSheetKeepsTheDraftAndSaysWhy) {
    TerminalSession sheet({installed(*prefix_ / "bin/cuvo-share").string(),
                           (testing_support::sourceDir() / "examples" / "recipe.pdf").string()},
                          testing_support::environmentWith(changes(false)));
    ASSERT_TRUE(sheet.waitFor("Save (Enter)", 120s)) << sheet.transcript;
    sheet.transcript.clear();
    sheet.type("\r");
    ASSERT_TRUE(sheet.waitFor("No application is set to open cuvo links", 30s)) << sheet.transcript;
    ASSERT_TRUE(sheet.waitFor("Save (Enter)", 5s)) << "Save can be pressed again";
    EXPECT_NE(sheet.transcript.find("Tomato Basil Pasta"), std::string::npos)
        << "the draft is still shown: " << sheet.transcript;
    sheet.type("q");
    EXPECT_EQ(sheet.exitStatus(30s), 0) << sheet.transcript;
    EXPECT_FALSE(fs::exists(recipes()));
}

// The handler as the sheet starts it (the same lookup and launch, in a program of the tests'
// own): the desktop's display, or none, changes nothing.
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
        const auto run = testing_support::runProgram(
            {CUVO_DESKTOP_PROBE, "open", link->absoluteString(), "--reporting", "cuvo-save"},
            testing_support::environmentWith(environment));
        EXPECT_EQ(run.output, "taken\n" + (recipes() / c.title).string()) << run.errors;
        EXPECT_TRUE(fs::exists(recipes() / c.title / "recipe.json"));
    }
}

} // namespace
