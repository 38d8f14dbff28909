// cuvo-share as a user runs it: usage errors, the printed preview and link without a display or
// a terminal, and a window that ends cleanly when the process is told to stop mid-import.

#include "CuvoImportRun.h"
#include "cuvo/model/ReceivedLink.h"
#include "cuvo/platform/Url.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/PdfWriter.h"
#include "support/ProcessTable.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "support/WaylandCompositor.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace cuvo;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::HttpReply;
using testing_support::LoopbackServer;

// The test process's own environment, which run() copies for the child after taking out the
// display variables.
extern char** environ;

namespace {

using testing_support::readFile;

// A recipe page with every field the printed preview shows: the title, publisher and author,
// description, three ingredients and two steps, so the expected preview below can be written out
// in full.
const std::string completePage = R"(<!doctype html><html><head><title>Lemon Tart</title>
<script type="application/ld+json">{"@context":"https://schema.org","@type":"Recipe",
"name":"Lemon Tart","author":{"@type":"Person","name":"Ana Ruiz"},
"publisher":{"@type":"Organization","name":"The Daily Kitchen"},
"description":"A sharp, silky lemon curd in a crisp shell.",
"recipeIngredient":["3 lemons","150 g sugar","3 eggs"],
"recipeInstructions":[{"@type":"HowToStep","text":"Bake the shell."},
{"@type":"HowToStep","text":"Fill and chill."}]}</script></head><body></body></html>)";

// What run() reports. If the program cannot be started, status stays -1 and the texts stay empty.
struct Outcome {
    // A SIGTERM ending gives 128 + 15 = 143, which the stop tests compare against 128 + SIGTERM.
    int status = -1;    // exit status, or 128 + signal
    std::string output; // standard output
    std::string errors; // standard error
    std::chrono::milliseconds duration{};
};

// Each test gets a fresh folder of its own. run() writes the child's standard output and error
// into it, and write() puts inputs there.
class CuvoShare : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep concurrent test processes, and the tests of one
        // process, from sharing a folder.
        folder_ = fs::temp_directory_path() /
                  ("cuvo-share-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left under the same name by an earlier run that did not reach TearDown.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Written in binary mode so the bytes land as given. An existing file of that name is
    // replaced.
    fs::path write(const std::string& name, const std::string& text) {
        auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs cuvo-share with standard input from /dev/null (not a terminal), without a display
    // unless `environment` sets one. With `stopAfter`, SIGTERM is sent after that long.
    Outcome run(const std::vector<std::string>& arguments,
                std::map<std::string, std::string> environment = {},
                std::optional<std::chrono::milliseconds> stopAfter = std::nullopt,
                std::function<bool(pid_t)> stopWhen = nullptr) {
        const std::string program = (testing_support::binaryDir() / "apps" / "cuvo-share").string();
        // argv[0] is the program path. The char pointers below point into these strings, so argv
        // must outlive posix_spawn.
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        // posix_spawn needs both argument and environment arrays to end in a null pointer.
        args.push_back(nullptr);

        std::vector<std::string> env;
        // DISPLAY and WAYLAND_DISPLAY are always dropped, and every name in `environment` replaces
        // the inherited one. For example, {"DISPLAY", ":99"} skips the inherited DISPLAY and then
        // appends DISPLAY=:99.
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            // An entry without '=' has find() return npos, so the whole entry is taken as its
            // name.
            auto name = entry.substr(0, entry.find('='));
            if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || environment.count(name))
                continue;
            env.push_back(entry);
        }
        for (const auto& [name, value] : environment)
            env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        // Both files are truncated at each start. A stopWhen check may read stderr while the child
        // is still writing it.
        const auto out = folder_ / "stdout", err = folder_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input from /dev/null is not a terminal, which makes the program print its sheet
        // rather than draw one.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        const auto started = std::chrono::steady_clock::now();
        // The program is started by its full path, with no PATH search. A nonzero error leaves the
        // outcome's status at -1.
        int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        Outcome outcome;
        if (error != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return outcome;
        }
        int status = 0;
        bool stopped = false;
        const auto deadline = started + 60s;
        // Polls every 5 ms. waitpid with WNOHANG returns 0 while the child still runs. `stopped`
        // makes sure SIGTERM is sent at most once, and stopWhen is no longer asked once it has
        // been sent.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (!stopped &&
                ((stopAfter && now - started >= *stopAfter) || (stopWhen && stopWhen(pid)))) {
                kill(pid, SIGTERM);
                stopped = true;
            }
            // After 60 s the child is killed and reaped, so no zombie remains. The status then
            // reads 128 + 9.
            if (now > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "cuvo-share did not end";
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        outcome.duration = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        // A normal exit keeps its code, as in 2 for a usage error. A signal ending is folded into
        // 128 + signal.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Read only after the child has ended, so both files are complete.
        outcome.output = readFile(out);
        outcome.errors = readFile(err);
        return outcome;
    }

    fs::path folder_;
};

} // namespace

// Every case must exit 2, name the usage on standard error and print nothing. "--choose" counts as
// a usage error here because run() always strips the display.
TEST_F(CuvoShare, UsageErrorsExitTwoBeforeAnySheet) {
    auto html = write("page.html", completePage);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    std::vector<Case> cases = {
        {"unknown option", {"--bogus"}},
        {"missing file", {(folder_ / "missing.pdf").string()}},
        {"folder", {folder_.string()}},
        {"other scheme", {"ftp://example.com/recipe"}},
        {"file address", {"file:///etc/passwd"}},
        {"mail address", {"mailto:cook@example.com"}},
        {"script address", {"javascript:alert(1)"}},
        {"missing file named like a host", {"recipe.pdf"}},
        {"page url without html", {"--page-url", "https://example.com/r"}},
        {"page html without url", {"--page-html", html.string()}},
        {"unreadable html",
         {"--page-url", "https://example.com/r", "--page-html",
          (folder_ / "missing.html").string()}},
        {"option without value", {"--model"}},
        {"nothing shared", {}},
        {"options but nothing shared", {"--model", "m"}},
        {"a file chooser without a display", {"--choose"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.errors.find("usage: cuvo-share"), std::string::npos) << outcome.errors;
        EXPECT_EQ(outcome.output, "");
    }
}

// The page's address carries a query string, so the source URL check also covers that it is kept
// whole.
TEST_F(CuvoShare, PrintsThePreviewAndTheLinkWithoutOpeningIt) {
    LoopbackServer server;
    auto html = write("page.html", completePage);
    const std::string page = server.url("/lemon-tart?ref=share&x=1");
    auto outcome = run({"--page-url", page, "--page-html", html.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    // Title, then "publisher • author", then the counts, each part after a blank line. The link
    // follows as the one remaining line.
    const std::string preview = "Lemon Tart\n"
                                "The Daily Kitchen • Ana Ruiz\n"
                                "3 ingredients   2 steps\n"
                                "\n"
                                "A sharp, silky lemon curd in a crisp shell.\n"
                                "\n"
                                "Ingredients\n"
                                "• 3 lemons\n"
                                "• 150 g sugar\n"
                                "• 3 eggs\n"
                                "\n"
                                "Method\n"
                                "1. Bake the shell.\n"
                                "2. Fill and chill.\n"
                                "\n";
    ASSERT_EQ(outcome.output.substr(0, preview.size()), preview) << outcome.output;
    // Whatever follows the preview must be exactly one line ending in a newline: the link.
    std::string linkLine = outcome.output.substr(preview.size());
    ASSERT_TRUE(linkLine.ends_with("\n"));
    auto link = platform::Url::parse(linkLine.substr(0, linkLine.size() - 1));
    ASSERT_TRUE(link) << linkLine;
    // What was shown is what is handed over: the draft, the page's address its source.
    const auto content = model::ReceivedLink::read(link->absoluteString());
    ASSERT_TRUE(std::holds_alternative<model::ReceivedLink::Draft>(content));
    const auto& draft = std::get<model::ReceivedLink::Draft>(content).draft;
    EXPECT_EQ(draft.title, "Lemon Tart");
    EXPECT_EQ(draft.ingredients, (std::vector<std::string>{"3 lemons", "150 g sugar", "3 eggs"}));
    EXPECT_EQ(draft.sourceURL, platform::Url::parse(page));
    // The server saw no request for the page, so the preview came from the HTML file passed on the
    // command line.
    EXPECT_TRUE(server.requests("/lemon-tart").empty())
        << "the page came with the share and was not downloaded";
}

// "Save" opens one link, whichever program makes it: cuvo-import --link prints the link the sheet
// opens for the same share, and the real handler takes it as one program argument.
TEST_F(CuvoShare, CuvoImportPrintsTheLinkTheSheetOpens) {
    LoopbackServer server;
    const std::string photo = testing_support::jpegFile(testing_support::photoBitmap(1200, 800));
    server.on("/photo.jpg", HttpReply::bytes(photo, "image/jpeg"));
    std::string withPhoto = completePage;
    // Puts "image":"<server>/photo.jpg", just before "author", so the served page has a photo. The
    // local HTML file stays without one.
    withPhoto.insert(withPhoto.find("\"author\""),
                     "\"image\":\"" + server.url("/photo.jpg") + "\",");
    server.on("/lemon-tart", HttpReply::html(withPhoto));
    const std::string html = write("page.html", completePage).string();
    const std::string pdf = (testing_support::sourceDir() / "examples" / "recipe.pdf").string();
    const std::string shared = server.url("/shared-tart");
    // Each case gives the same share to cuvo-import, as `import`, and to cuvo-share, as `share`.
    const struct Case {
        const char* name;
        std::vector<std::string> import;
        std::vector<std::string> share;
    } cases[] = {
        {"a PDF with a photo", {"file", pdf, "--link"}, {pdf}},
        {"a page with its HTML",
         {"page", html, "--url", shared, "--link"},
         {"--page-url", shared, "--page-html", html}},
        {"an address, with a photo",
         {"url", server.url("/lemon-tart"), "--link"},
         {server.url("/lemon-tart")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto imported = testing_support::runCuvoImport(c.import);
        ASSERT_EQ(imported.status, 0) << imported.err;
        // cuvo-import's first output line is taken as its link.
        const std::string importLink = imported.out.substr(0, imported.out.find('\n'));
        const auto sheet = run(c.share);
        ASSERT_EQ(sheet.status, 0) << sheet.errors;
        std::string sheetLink = sheet.output.substr(sheet.output.rfind("cuvo://"));
        sheetLink.pop_back(); // its "\n"

        // Step identities are made afresh by every reading; all else is the same.
        auto fromImport =
            std::get<model::ReceivedLink::Draft>(model::ReceivedLink::read(importLink));
        const auto fromSheet =
            std::get<model::ReceivedLink::Draft>(model::ReceivedLink::read(sheetLink));
        ASSERT_EQ(fromImport.draft.steps.size(), fromSheet.draft.steps.size());
        for (std::size_t i = 0; i < fromImport.draft.steps.size(); ++i)
            fromImport.draft.steps[i].id = fromSheet.draft.steps[i].id;
        EXPECT_EQ(fromImport.draft, fromSheet.draft);
        EXPECT_LT(importLink.size(), 128u * 1024) << "one program argument holds it";

        // One recipes folder per case, numbered by the case's index: 0, 1 and 2.
        const fs::path recipes = folder_ / ("recipes-" + std::to_string(&c - cases));
        // cuvo-save gets the import's link as a single argument with --yes, and no session bus
        // address in its environment.
        const auto saved = testing_support::runProgram(
            {(testing_support::binaryDir() / "apps" / "cuvo-save").string(), "--yes",
             "--recipes-dir", recipes.string(), importLink},
            testing_support::environmentWith({{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}}), 60s);
        EXPECT_EQ(saved.status, 0) << saved.errors;
        // The save is found under the recipes folder, in a folder named for the draft's title.
        EXPECT_TRUE(fs::exists(recipes / fromSheet.draft.title / "recipe.json")) << saved.output;
    }
}

// The sheet says in a sentence why the named model was left out; libcurl's words stay out of it.
TEST_F(CuvoShare, PrintsWhyTheLanguageModelWasNotUsed) {
    // A one-page PDF with a title and two ingredient lines but no method, hence the "0 steps"
    // expected below.
    auto pdf =
        write("pancakes.pdf", testing_support::pdfWith({testing_support::textPage(
                                  {"Pancakes", "Ingredients", "2 cups flour", "1 cup milk"}, 16)}));
    // closedPort() gives a port the connection fails on, so the language model cannot be reached.
    auto outcome = run({"--language-model",
                        "http://127.0.0.1:" + std::to_string(testing_support::closedPort()) + "/v1",
                        pdf.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    const std::string preview =
        "Pancakes\n"
        "2 ingredients   0 steps\n"
        "Read from your file. You can check it in Cuvo before saving.\n"
        "The language model couldn’t be used (Couldn’t connect to the server), so the recipe was "
        "read by the rules alone.\n";
    // Only the text before the link is searched for the preview.
    const std::string shown = outcome.output.substr(0, outcome.output.find("cuvo://"));
    EXPECT_NE(shown.find(preview), std::string::npos) << shown;
    // libcurl's own failure wording must appear in neither output. The sheet gives its reason in
    // parentheses instead.
    EXPECT_EQ(shown.find("Failed to connect"), std::string::npos) << shown;
    EXPECT_EQ(outcome.errors.find("Failed to connect"), std::string::npos) << outcome.errors;
}

// Each failure exits 1 within 10 s, and its output starts with "Couldn’t Import" and contains the
// case's message. An empty message always matches.
TEST_F(CuvoShare, FailedSheetsExitOne) {
    LoopbackServer server;
    server.on("/gone", HttpReply::html("<h1>Not here</h1>", 404));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    };
    std::vector<Case> cases = {
        {"a page that is gone", {server.url("/gone")}, "404"},
        // Taken as https://recipe.invalid/soup, whose host is unknown: a failed import, no usage
        // error.
        {"an address without a scheme", {"recipe.invalid/soup"}, ""},
        // Sparse: it takes no room on disk, and the sheet must not read it.
        {"a file too large to import",
         {[&] {
             // A 9-byte PDF header, extended by resize_file to 2,000,000,000 bytes. The expected
             // message shows that size as 2.0 GB.
             const fs::path big = write("big.pdf", "%PDF-1.7\n");
             fs::resize_file(big, 2'000'000'000);
             return big.string();
         }()},
         "This file is too large to import (2.0 GB; the limit is 200 MB)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = run(c.arguments);
        EXPECT_LT(outcome.duration, 10s) << "a failure is told without waiting for a rendering";
        EXPECT_EQ(outcome.status, 1) << outcome.errors;
        EXPECT_EQ(outcome.output.rfind("Couldn’t Import\n", 0), 0u) << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
    }
}

// A display variable with Qt's offscreen platform lets the window path run headless. SIGTERM
// arrives at 1500 ms while the 30 s reply is still pending.
TEST_F(CuvoShare, WindowEndsCleanlyWhenStoppedMidImport) {
    LoopbackServer server;
    // A page that answers only after the test is over: the import is still waiting on it.
    HttpReply slow = HttpReply::html(completePage);
    slow.delay = 30s;
    server.on("/slow", slow);
    auto outcome =
        run({server.url("/slow")}, {{"DISPLAY", ":99"}, {"QT_QPA_PLATFORM", "offscreen"}}, 1500ms);
    EXPECT_EQ(outcome.status, 128 + SIGTERM) << outcome.errors;
    EXPECT_LT(outcome.duration, 10s) << "the running transfer was cancelled";
    // Standard error must not contain "terminate" after the stop.
    EXPECT_EQ(outcome.errors.find("terminate"), std::string::npos) << outcome.errors;
}

// The page is rendered by a browser the sheet starts. The test stops the sheet once that browser
// is seen, then looks for anything it left.
TEST_F(CuvoShare, StoppedWhileThePageRendersLeavesNoBrowserRunning) {
    LoopbackServer server;
    // No recipe in the HTML, so the page is rendered; its script keeps it from finishing soon.
    server.on("/no-recipe", HttpReply::html("<html><head><title>Soup</title></head><body>"
                                            "<img src='/never'></body></html>"));
    // This reply never answers, so the rendering keeps waiting on the image.
    HttpReply never = HttpReply::silent();
    server.on("/never", never);

    // Filled across the polls of browserSeen, and read after run() returns.
    std::set<int> groups;
    std::set<std::string> profiles;
    // Called at each poll with the sheet's pid. A direct child whose command line has
    // --remote-debugging-pipe counts as the browser, and finding one returns true, which has run()
    // send SIGTERM.
    auto browserSeen = [&](pid_t sheet) {
        for (const auto& process : testing_support::runningProcesses()) {
            if (process.parent != sheet ||
                process.commandLine.find("--remote-debugging-pipe") == std::string::npos)
                continue;
            groups.insert(process.processGroup);
            const auto at = process.commandLine.find("--user-data-dir=");
            if (at != std::string::npos) {
                const auto start = at + std::string("--user-data-dir=").size();
                // Takes the --user-data-dir value up to the next space, or to the end if none
                // follows. For example, "--user-data-dir=/tmp/p --x" gives "/tmp/p".
                profiles.insert(process.commandLine.substr(
                    start, process.commandLine.find(' ', start) - start));
            }
        }
        return !groups.empty();
    };
    auto outcome =
        run({server.url("/no-recipe")}, {{"DISPLAY", ":99"}, {"QT_QPA_PLATFORM", "offscreen"}},
            std::nullopt, browserSeen);
    // Without a browser seen, the test has no groups or profiles to check.
    ASSERT_FALSE(groups.empty()) << "the page was rendered: " << outcome.errors;
    EXPECT_EQ(outcome.status, 128 + SIGTERM) << outcome.errors;
    // Gives the processes 200 ms to end before the leftovers are looked for.
    std::this_thread::sleep_for(200ms);
    for (int group : groups)
        EXPECT_TRUE(testing_support::leftoverProcesses(group, "").empty())
            << "browser left running";
    // Each profile path is checked both for processes left running with it and for its folder left
    // on disk.
    for (const auto& profile : profiles) {
        EXPECT_TRUE(testing_support::leftoverProcesses(0, profile).empty());
        EXPECT_FALSE(fs::exists(profile)) << "profile folder left behind";
    }
}

// With only a Wayland display, the window opens there natively: the sheet's toplevel surface is
// made and titled, as the client's own protocol log shows.
TEST_F(CuvoShare, OpensItsWindowOnAWaylandDisplay) {
    // The compositor's socket is in its runtime folder, which XDG_RUNTIME_DIR is pointed at below.
    testing_support::WaylandCompositor compositor;
    LoopbackServer server;
    HttpReply slow = HttpReply::html(completePage);
    slow.delay = 30s;
    server.on("/slow", slow);
    const std::string titled = "xdg_toplevel@";
    // With WAYLAND_DEBUG=client, libwayland logs the client's protocol calls to standard error.
    // This check reads that log while the sheet runs and looks for a set_title of "Add to Cuvo"
    // after the first xdg_toplevel.
    auto windowShown = [&](pid_t) {
        const std::string log = readFile(folder_ / "stderr");
        const auto at = log.find(titled);
        return at != std::string::npos &&
               log.find(".set_title(\"Add to Cuvo\")", at) != std::string::npos;
    };
    // An empty QT_QPA_PLATFORM chooses no platform, and DISPLAY is stripped by run(), so only the
    // Wayland display is offered.
    auto outcome = run({server.url("/slow")},
                       {{"WAYLAND_DISPLAY", compositor.name()},
                        {"XDG_RUNTIME_DIR", compositor.runtimeFolder().string()},
                        {"QT_QPA_PLATFORM", ""},
                        {"WAYLAND_DEBUG", "client"}},
                       std::nullopt, windowShown);
    // The sheet ends only by the SIGTERM that follows the title being seen. The log is cut to 2000
    // characters in messages.
    EXPECT_EQ(outcome.status, 128 + SIGTERM) << outcome.errors.substr(0, 2000);
    EXPECT_NE(outcome.errors.find(".set_title(\"Add to Cuvo\")"), std::string::npos)
        << outcome.errors.substr(0, 2000);
    EXPECT_EQ(outcome.errors.find("cuvo-share:"), std::string::npos) << "no fallback to text";
}

// Of several PDFs one is read; the sheet says which, so the others are not thought read.
TEST_F(CuvoShare, SaysWhichOfSeveralPDFsIsRead) {
    // Each PDF has its own title and one ingredient, so the printed title shows which file was
    // read.
    auto page = [](const char* title) {
        return testing_support::pdfWith(
            {testing_support::textPage({title, "Ingredients", "2 cups flour"}, 16)});
    };
    auto first = write("pancakes.pdf", page("Pancakes"));
    auto second = write("waffles.pdf", page("Waffles"));
    auto third = write("crepes.pdf", page("Crepes"));
    // The three files are given in order. The first, pancakes.pdf, is the one expected to be read.
    auto outcome = run({first.string(), second.string(), third.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.output.find("Pancakes\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("\nReading the first of 3 PDFs: pancakes.pdf.\n"),
              std::string::npos)
        << outcome.output;
}

// A text file of three recipes printed: the count, each recipe under its title, then one link
// per recipe, each carrying its own recipe alone.
TEST_F(CuvoShare, PrintsOneLinkPerRecipeOfADocumentOfSeveral) {
    // Standard input is not a terminal, so all three recipes are printed rather than chosen.
    auto outcome = run({testing_support::fixturePath("document/three-recipes.txt").string()});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(outcome.output.starts_with("3 recipes in this document\n")) << outcome.output;
    std::vector<std::string> titles;
    std::size_t start = outcome.output.find("\ncuvo://");
    ASSERT_NE(start, std::string::npos) << outcome.output;
    std::istringstream links(outcome.output.substr(start + 1));
    // Each line must decode to a draft. The titles are kept in output order to check the
    // document's order.
    for (std::string line; std::getline(links, line);) {
        const auto content = model::ReceivedLink::read(line);
        ASSERT_TRUE(std::holds_alternative<model::ReceivedLink::Draft>(content)) << line;
        titles.push_back(std::get<model::ReceivedLink::Draft>(content).draft.title);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Pancakes", "Quick Tomato Sauce", "Lemon Drizzle Cake"}));
}
