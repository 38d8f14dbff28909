/*
 * Drives ChromiumBrowser end to end against data URLs, a loopback HTTP server and a closed port.
 * Most tests start a browser in a scope, work it through navigate, waitUntil, evaluate and the
 * status getters, and after the scope use expectGone to check that its process group and profile
 * are gone. Other tests run the separate probe program, either parsing its per-process lines to
 * check users and system call filters, or comparing a home folder's state before and after.
 * Several cases depend on the effective user, because as root the browser runs as another user.
 */
#include "cuvo/platform/ChromiumBrowser.h"

#include "cuvo/platform/Cancellation.h"
#include "support/LoopbackServer.h"
#include "support/ProcessTable.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace cuvo;

using namespace std::chrono_literals;
using Clock = platform::ChromiumBrowser::Clock;

namespace {

// Waits (bounded) until the page has finished loading.
void waitForLoad(platform::ChromiumBrowser& browser, Clock::duration limit = 15s) {
    // Polls in 50 ms steps, so the end of loading is seen within about 50 ms. A page still loading
    // at the limit fails the assertion instead of hanging the test.
    const auto end = Clock::now() + limit;
    while (browser.isLoading() && Clock::now() < end)
        browser.waitUntil(Clock::now() + 50ms);
    ASSERT_FALSE(browser.isLoading()) << "the page did not finish loading";
}

// Gives null rather than throwing for an empty value, a non-array or an index past the end. For
// example, a two-element array with index 2 gives null.
const platform::JsonValue* element(const std::optional<platform::JsonValue>& value,
                                   std::size_t index) {
    if (!value || !value->asArray() || value->asArray()->size() <= index)
        return nullptr;
    return &(*value->asArray())[index];
}

std::optional<platform::Process::Identity> nobody() {
    const passwd* entry = ::getpwnam("nobody");
    if (!entry)
        return std::nullopt;
    return platform::Process::Identity{entry->pw_uid, entry->pw_gid};
}

// A session must leave neither processes that leftoverProcesses finds for its group and profile
// nor the profile folder.
void expectGone(int group, const std::filesystem::path& profile) {
    EXPECT_TRUE(testing_support::leftoverProcesses(group, profile.string()).empty())
        << "a browser process outlived its session";
    EXPECT_FALSE(std::filesystem::exists(profile)) << "the temporary profile was left behind";
}

} // namespace

// The viewport is read back through innerWidth and innerHeight as 1024 by 768. The array mixes a
// string, integers, a double, null and an object, so each JSON kind must make the round trip
// unchanged.
TEST(ChromiumBrowser, LoadsAPageInAViewportOf1024By768AndEvaluatesScripts) {
    int group = 0;
    std::filesystem::path profile;
    {
        platform::ChromiumBrowser browser;
        group = browser.processGroup();
        profile = browser.profileDirectory();
        EXPECT_TRUE(std::filesystem::is_directory(profile));
        // A non-empty list of live processes in the group shows that the browser is running before
        // any page is asked for.
        EXPECT_FALSE(testing_support::liveProcesses(group, {}).empty());

        const std::string page = "data:text/html,<title>Soup</title><p>Hot";
        browser.navigate(page);
        // isLoading is already true when navigate returns, before any wait.
        EXPECT_TRUE(browser.isLoading());
        waitForLoad(browser);
        EXPECT_EQ(browser.currentUrl(), page);

        const auto value = browser.evaluate(
            "[document.title, innerWidth, innerHeight, 1.5, null, {a: true}]", Clock::now() + 10s);
        ASSERT_TRUE(value && value->asArray()) << "no array came back";
        EXPECT_EQ(*element(value, 0), platform::JsonValue("Soup"));
        EXPECT_EQ(*element(value, 1), platform::JsonValue(1024));
        EXPECT_EQ(*element(value, 2), platform::JsonValue(768));
        EXPECT_EQ(*element(value, 3), platform::JsonValue(1.5));
        EXPECT_TRUE(element(value, 4)->isNull());
        EXPECT_EQ(*element(value, 5),
                  platform::JsonValue(platform::JsonObject{{"a", platform::JsonValue(true)}}));

        // A script that throws, and a value that cannot be returned, give nothing.
        EXPECT_FALSE(browser.evaluate("throw new Error('no')", Clock::now() + 10s));
        // undefined has no JSON form, so like a thrown error it gives an empty optional.
        EXPECT_FALSE(browser.evaluate("undefined", Clock::now() + 10s));
    }
    expectGone(group, profile);
}

// After a refused connection the document must be an empty about:blank, currentUrl must be nullopt
// and loading must be over.
TEST(ChromiumBrowser, AFailedNavigationLeavesABlankDocumentAndNoAddress) {
    platform::ChromiumBrowser browser;
    browser.navigate("http://127.0.0.1:" + std::to_string(testing_support::closedPort()) +
                     "/recipe");
    waitForLoad(browser);
    EXPECT_EQ(browser.navigationError(), "net::ERR_CONNECTION_REFUSED");
    // Chromium's own error page must not show through, even some time after the failure.
    browser.waitUntil(Clock::now() + 300ms);
    const auto value =
        browser.evaluate("[location.href, document.documentElement.outerHTML]", Clock::now() + 10s);
    ASSERT_TRUE(element(value, 1));
    EXPECT_EQ(*element(value, 0), platform::JsonValue("about:blank"));
    EXPECT_EQ(*element(value, 1), platform::JsonValue("<html><head></head><body></body></html>"));
    EXPECT_FALSE(browser.isLoading());
    EXPECT_EQ(browser.currentUrl(), std::nullopt);
}

// One browser is reused for every case. Each navigate must clear the previous error at once, and
// the new error must arrive within 10 s even though waitUntil would allow 30 s. A name under
// .invalid never resolves, /loop redirects to itself, and the attachment header turns the CSV into
// a download.
TEST(ChromiumBrowser, AFailedNavigationIsToldAtOnceWithChromiumsReason) {
    testing_support::LoopbackServer server;
    server.on("/loop", testing_support::HttpReply::redirect("/loop"));
    testing_support::HttpReply attachment = testing_support::HttpReply::bytes("a,b\n", "text/csv");
    attachment.headers = {{"Content-Disposition", "attachment; filename=recipe.csv"}};
    server.on("/recipe.csv", attachment);
    struct Case {
        std::string url;
        const char* error;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(testing_support::closedPort()) + "/r",
         "net::ERR_CONNECTION_REFUSED"},
        {"http://recipe.invalid/r", "net::ERR_NAME_NOT_RESOLVED"},
        {server.url("/loop"), "net::ERR_TOO_MANY_REDIRECTS"},
        {server.url("/recipe.csv"), "net::ERR_ABORTED"}, // downloads are denied
    };
    platform::ChromiumBrowser browser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        browser.navigate(c.url);
        EXPECT_EQ(browser.navigationError(), std::nullopt) << "a new navigation starts afresh";
        const auto start = Clock::now();
        // This waitUntil takes a predicate and returns true once the predicate holds before the
        // deadline.
        EXPECT_TRUE(browser.waitUntil(start + 30s, [&] { return !!browser.navigationError(); }));
        EXPECT_LT(Clock::now() - start, 10s);
        EXPECT_EQ(browser.navigationError(), c.error);
    }
}

// documentStatus is the status of the page's final top document. /old answers 301 and ends on
// /soup, giving 200. /framed stays 200 despite a frame that gets 404. /moving ends at 404 after
// its script replaces the location. An empty 404 body still reports 404.
TEST(ChromiumBrowser, TellsTheHttpStatusOfTheMainDocumentOnly) {
    testing_support::LoopbackServer server;
    const auto page = [](const char* title) {
        return "<html><head><title>" + std::string(title) + "</title></head><body></body></html>";
    };
    server.on("/soup", testing_support::HttpReply::html(page("Soup")));
    server.on("/old", testing_support::HttpReply::redirect("/soup", 301));
    server.on("/missing", testing_support::HttpReply::html(page("Error response"), 404));
    server.on("/broken", testing_support::HttpReply::html(page("Oops"), 500));
    server.on("/empty-missing", testing_support::HttpReply::html("", 404));
    // Only the frame's document is missing, not the page's.
    server.on("/framed", testing_support::HttpReply::html("<title>Framed</title>"
                                                          "<iframe src='/missing'></iframe>"));
    // A script takes the page on to an error page.
    server.on("/moving",
              testing_support::HttpReply::html("<script>location.replace('/missing')</script>"));
    struct Case {
        const char* path;
        std::optional<int> status;
    };
    const Case cases[] = {
        {"/soup", 200},   {"/old", 200},           {"/missing", 404}, {"/broken", 500},
        {"/framed", 200}, {"/empty-missing", 404}, {"/moving", 404},
    };
    platform::ChromiumBrowser browser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        browser.navigate(server.url(c.path));
        EXPECT_EQ(browser.documentStatus(), std::nullopt) << "a new navigation starts afresh";
        // The status may arrive after navigate returns, so the test waits for the expected value
        // before waiting for the load.
        browser.waitUntil(Clock::now() + 30s, [&] { return browser.documentStatus() == c.status; });
        waitForLoad(browser);
        EXPECT_EQ(browser.documentStatus(), c.status);
    }
}

// While the browser runs, the private temporary folder holds only its profile; once the scope
// ends, the folder must be empty.
TEST(ChromiumBrowser, KeepsItsTemporaryFilesInItsProfile) {
    testing_support::PrivateTemporaryFolder temporary;
    std::filesystem::path profile;
    {
        platform::ChromiumBrowser browser;
        profile = browser.profileDirectory();
        browser.navigate("data:text/html,<title>Soup</title>");
        waitForLoad(browser);
        EXPECT_EQ(temporary.entries(), std::vector{profile.filename().string()});
    }
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{}) << "something outlived the session";
}

// The title is set after alert and confirm, so reading "T" shows the script ran past both dialogs
// without anyone answering them.
TEST(ChromiumBrowser, DialogsDoNotBlockThePage) {
    platform::ChromiumBrowser browser;
    browser.navigate(
        "data:text/html,<script>alert('hi'); confirm('sure?')</script><title>T</title>");
    waitForLoad(browser);
    EXPECT_EQ(browser.evaluate("document.title", Clock::now() + 10s), platform::JsonValue("T"));
}

TEST(ChromiumBrowser, PagesScriptsAreNeverCompiledToMachineCode) {
    // Without the compiler the engine offers no WebAssembly either: what a page sees of it.
    platform::ChromiumBrowser browser;
    browser.navigate("data:text/html,<title>T</title>");
    waitForLoad(browser);
    EXPECT_EQ(browser.evaluate("typeof WebAssembly", Clock::now() + 10s),
              platform::JsonValue("undefined"));
}

// The endless loop never answers, so evaluate must give up near its 500 ms deadline, well under 5
// s, and return nothing. The browser still stuck in the script must be ended when the scope
// closes.
TEST(ChromiumBrowser, AnEvaluationThatNeverAnswersEndsAtItsDeadline) {
    int group = 0;
    std::filesystem::path profile;
    {
        platform::ChromiumBrowser browser;
        group = browser.processGroup();
        profile = browser.profileDirectory();
        browser.navigate("data:text/html,<title>Busy</title>");
        waitForLoad(browser);
        const auto start = Clock::now();
        EXPECT_FALSE(browser.evaluate("for (;;) {}", start + 500ms));
        EXPECT_LT(Clock::now() - start, 5s);
    }
    // The browser is stuck in the script; it is ended all the same.
    expectGone(group, profile);
}

// While scope is alive, the flag set by the other thread after 200 ms must make the 60 s waitUntil
// throw Cancelled within 5 s. The jthread is declared after the browser, so it is joined before
// the browser is destroyed.
TEST(ChromiumBrowser, CancellingFromAnotherThreadEndsAWaitAndTheBrowser) {
    std::atomic<bool> cancel{false};
    platform::Cancellation::Scope scope(cancel);
    int group = 0;
    std::filesystem::path profile;
    {
        platform::ChromiumBrowser browser;
        group = browser.processGroup();
        profile = browser.profileDirectory();
        browser.navigate("data:text/html,<title>Wait</title>");
        std::jthread canceller([&] {
            std::this_thread::sleep_for(200ms);
            cancel = true;
        });
        const auto start = Clock::now();
        EXPECT_THROW(browser.waitUntil(start + 60s), platform::Cancellation::Cancelled);
        EXPECT_LT(Clock::now() - start, 5s);
    }
    expectGone(group, profile);
}

// With the flag already set, the constructor throws Cancelled and no browser is started.
TEST(ChromiumBrowser, NothingStartsOnACancelledThread) {
    std::atomic<bool> cancel{true};
    platform::Cancellation::Scope scope(cancel);
    EXPECT_THROW(platform::ChromiumBrowser{}, platform::Cancellation::Cancelled);
}

// The error text names the executable path and the system's reason the start failed.
TEST(ChromiumBrowser, AMissingProgramIsAClearError) {
    platform::ChromiumBrowser::Options options;
    options.executable = "/nonexistent/chromium";
    try {
        platform::ChromiumBrowser browser(options);
        FAIL() << "a browser started without its program";
    } catch (const platform::BrowserError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Chromium could not be started (/nonexistent/chromium: No such file or "
                  "directory).");
    }
}

// exec replaces the shell with sleep 30, which outlives the 300 ms startLimit without answering.
// The constructor must throw, naming Target.createBrowserContext as the request that got no
// answer, and return within 5 s with no process of the script left behind.
TEST(ChromiumBrowser, ABrowserThatNeverAnswersIsEndedAtTheStartLimit) {
    // A stand-in that keeps the protocol pipes open and never reads or writes them.
    const auto script = std::filesystem::temp_directory_path() /
                        ("cuvo-hung-browser-" + std::to_string(::getpid()) + ".sh");
    {
        std::ofstream file(script);
        file << "#!/bin/sh\nexec sleep 30\n";
    }
    // Readable and executable by all: as root, the browser runs as another user.
    std::filesystem::permissions(
        script, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
    platform::ChromiumBrowser::Options options;
    options.executable = script.string();
    options.startLimit = 300ms;
    const auto start = Clock::now();
    try {
        platform::ChromiumBrowser browser(options);
        ADD_FAILURE() << "a browser that never answered was taken as started";
    } catch (const platform::BrowserError& error) {
        EXPECT_STREQ(error.what(),
                     "Chromium did not answer in time (Target.createBrowserContext).");
    }
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_TRUE(testing_support::leftoverProcesses(0, script.string()).empty());
    std::filesystem::remove(script);
}

// One process of a browser as cuvo-browser-probe saw it.
struct ProbedProcess {
    std::string type;       // "browser", "renderer", "zygote", ...
    std::vector<long> uids; // real, effective, saved, file system
    std::string seccomp;    // "0" none, "2" a filter
};

// Reads each line as a type, four uids and the seccomp field. A line missing any field leaves the
// stream failed and is dropped, so stray output does not count. Empty output gives an empty
// vector.
std::vector<ProbedProcess> probedProcesses(const std::string& output) {
    std::vector<ProbedProcess> processes;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        ProbedProcess process;
        process.uids.resize(4);
        fields >> process.type >> process.uids[0] >> process.uids[1] >> process.uids[2] >>
            process.uids[3] >> process.seccomp;
        if (fields)
            processes.push_back(process);
    }
    return processes;
}

// As root, the probe runs twice, once as root and once as nobody, and both runs expect all four
// uids of every process to be nobody's. Otherwise it runs once with the caller's own uid. Each
// renderer must report seccomp "2", and at least one renderer must appear, or the loop would have
// checked nothing.
TEST(ChromiumBrowser, RunsItsRenderersInTheSandboxAndNothingAsRoot) {
    // Started by this process, and when that is root, also by a user who is not.
    struct Case {
        const char* name;
        std::optional<platform::Process::Identity> probeUser;
        long browserUid;
    };
    std::vector<Case> cases;
    if (::geteuid() == 0) {
        const auto user = nobody();
        ASSERT_TRUE(user) << "the system has no user nobody";
        cases.push_back({"root", std::nullopt, static_cast<long>(user->uid)});
        cases.push_back({"not root", user, static_cast<long>(user->uid)});
    } else {
        cases.push_back({"not root", std::nullopt, static_cast<long>(::geteuid())});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = testing_support::runProgram({CUVO_BROWSER_PROBE}, std::nullopt,
                                                     std::chrono::seconds(120), "", c.probeUser);
        ASSERT_EQ(run.status, 0) << run.errors;
        const auto processes = probedProcesses(run.output);
        std::size_t renderers = 0;
        for (const ProbedProcess& process : processes) {
            SCOPED_TRACE(process.type);
            EXPECT_EQ(process.uids, std::vector<long>(4, c.browserUid));
            if (process.type == "renderer") {
                ++renderers;
                EXPECT_EQ(process.seccomp, "2") << "a renderer runs without its system call filter";
            }
        }
        EXPECT_GT(renderers, 0u) << run.output;
    }
}

// Everything in `folder`, with its type, size and time of change, one a line.
std::string snapshot(const std::filesystem::path& folder) {
    std::ostringstream lines;
    const auto describe = [&](const std::filesystem::path& path) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0)
            return;
        lines << std::filesystem::relative(path, folder).string() << ' ' << std::oct
              << status.st_mode << std::dec << ' ' << status.st_size << ' ' << status.st_mtim.tv_sec
              << '.' << status.st_mtim.tv_nsec << ' ' << status.st_ctim.tv_sec << '.'
              << status.st_ctim.tv_nsec << '\n';
    };
    describe(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        describe(entry.path());
    return lines.str();
}

// HOME's empty part points it at the temporary home itself, and the XDG and Chromium variables
// point at folders inside it. Every entry is opened to all users, so whichever user the browser
// runs as could write there. Equal snapshots before and after the probe show that nothing was
// created, changed or touched.
TEST(ChromiumBrowser, WritesNothingToTheUsersHomeOrConfiguration) {
    // A home with the folders programs write to, open to every user: whoever the browser runs
    // as could write anything there.
    testing_support::TemporaryFolder home("cuvo-home");
    const std::map<std::string, std::string> variables{
        {"HOME", ""},
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_STATE_HOME", ".local/state"},
        {"CHROME_CONFIG_HOME", ".config/chromium"},
    };
    std::map<std::string, std::optional<std::string>> environment;
    for (const auto& [name, folder] : variables) {
        std::filesystem::create_directories(home / folder);
        environment[name] = (home / folder).lexically_normal().string();
    }
    for (const auto& folder : {".pki/nssdb", ".fontconfig", ".config/chromium"})
        std::filesystem::create_directories(home / folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
    std::filesystem::permissions(home.path(), std::filesystem::perms::all);
    const std::string before = snapshot(home.path());

    // The browser is started in a process of its own, as the importer is, with that home.
    const auto run = testing_support::runProgram({CUVO_BROWSER_PROBE},
                                                 testing_support::environmentWith(environment));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(snapshot(home.path()), before);
}

// As root, each case must end in NoUnprivilegedBrowser rather than start a browser: a user that
// does not exist, root itself, or nobody when the temporary folder is owner-only and so out of
// nobody's reach. BrowserWatch must then have seen no browser process, and no profile may be left
// in the temporary folder.
TEST(ChromiumBrowser, RootRendersNothingWhenTheBrowserCannotRunAsAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root's browser runs as another user";
    struct Case {
        const char* name;
        std::string user;
        bool reachableTemporaryFolder;
    };
    const Case cases[] = {
        {"no such user", "cuvo-no-such-user", true},
        {"a user that is root", "root", true},
        {"a temporary folder the user cannot reach", "nobody", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::PrivateTemporaryFolder temporary;
        if (!c.reachableTemporaryFolder)
            std::filesystem::permissions(temporary.path(), std::filesystem::perms::owner_all);
        testing_support::BrowserWatch watch;
        platform::ChromiumBrowser::Options options;
        options.unprivilegedUser = c.user;
        try {
            platform::ChromiumBrowser browser(options);
            ADD_FAILURE() << "a browser was started";
        } catch (const platform::NoUnprivilegedBrowser& error) {
            EXPECT_STREQ(error.what(), "Pages are not rendered when Cuvo runs as root.");
        }
        EXPECT_TRUE(watch.leftovers().empty());
        EXPECT_EQ(watch.browsersSeen(), 0u);
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{}) << "a profile was left behind";
    }
}
