// Handing a link to the desktop's handler of its scheme: each case runs the probe in a process
// of its own with a desktop whose only handler for cuvo links is a test script.

#include "cuvo/platform/DesktopLink.h"

#include "DesktopProbe.h"
#include "support/TemporaryDesktop.h"
#include "support/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace cuvo;
using namespace std::chrono_literals;
using platform_testing::runDesktopProbe;
using testing_support::ProgramRun;
using testing_support::readFile;
using testing_support::TemporaryDesktop;

namespace {

const std::string handlerName = "Cuvo test handler";

// A desktop whose default for cuvo links runs `program` (a file in the desktop's folder) with
// the link.
class HandlerDesktop {
public:
    // The handler is a /bin/sh script with `body`, run in the desktop's folder.
    explicit HandlerDesktop(const std::string& body, const std::string& program = "cuvo-handler") {
        desktop_.installApplication("cuvo-test-handler.desktop",
                                    "Name=" + handlerName +
                                        "\nExec=" + desktop_.script(program, body).string() +
                                        " %u\nMimeType=x-scheme-handler/cuvo;\n");
        desktop_.setDefault("x-scheme-handler/cuvo", "cuvo-test-handler.desktop");
    }

    ProgramRun open(const std::string& link, const std::vector<std::string>& options = {}) const {
        std::vector<std::string> arguments{"open", link};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runDesktopProbe(arguments, desktop_.environment());
    }
    std::filesystem::path file(const std::string& name) const { return desktop_.folder() / name; }

    // The process id the handler wrote to "pid", waiting for it a while.
    int handlerId() const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        std::string text;
        while ((text = readFile(file("pid"))).empty() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return text.empty() ? 0 : std::stoi(text);
    }

private:
    TemporaryDesktop desktop_;
};

// A handler body that writes its id and runs until the file "stop" appears (a minute at most).
const std::string runsUntilStopped =
    "echo $$ > pid\ni=0\nwhile [ ! -e stop ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n";

bool isRunning(int pid) {
    return pid > 0 && ::kill(pid, 0) == 0;
}

TEST(DesktopLink, HandlerOutcomes) {
    const struct Case {
        const char* name;
        std::optional<std::string> handler; // its script; nothing: no handler at all
        std::string program;                // its file name
        std::vector<std::string> options;
        std::string expected; // what the probe prints
        std::chrono::milliseconds atLeast{0};
    } cases[] = {
        {"no handler: a refusal that names the scheme",
         std::nullopt,
         "cuvo-handler",
         {},
         "refused\nNo application is set to open cuvo links."},
        {"a handler that exits 0 has taken it",
         "echo hello\nexit 0\n",
         "cuvo-handler",
         {},
         "taken\n"},
        {"a handler that fails",
         "echo 'cannot open display :0' >&2\nexit 3\n",
         "cuvo-handler",
         {},
         "refused\n" + handlerName + " stopped with an error (status 3)."},
        {"a handler that a signal ends",
         "kill -TERM $$\n",
         "cuvo-handler",
         {},
         "refused\n" + handlerName + " stopped with an error (signal 15)."},
        {"a reporting handler's answer",
         "printf '\\n  Saved “Plum cake”.  \\n\\n'\n",
         "cuvo-save",
         {"--reporting", "cuvo-save"},
         "taken\nSaved “Plum cake”."},
        {"a reporting handler that fails says why",
         "echo 'saving' >&2\nprintf 'The recipe couldn’t be saved: the disk is full.\\n\\n' "
         ">&2\nexit 1\n",
         "cuvo-save",
         {"--reporting", "cuvo-save"},
         "refused\nThe recipe couldn’t be saved: the disk is full."},
        {"a reporting handler that fails without a word",
         "exit 4\n",
         "cuvo-save",
         {"--reporting", "cuvo-save"},
         "refused\n" + handlerName + " stopped with an error (status 4)."},
        {"a reporting handler is waited for beyond the launch wait",
         "sleep 1\necho done\n",
         "cuvo-save",
         {"--reporting", "cuvo-save", "--launch-wait-ms", "100"},
         "taken\ndone",
         1000ms},
        {"another program's name does not make it reporting",
         "echo 'not an answer'\n",
         "cuvo-handler",
         {"--reporting", "cuvo-save"},
         "taken\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<HandlerDesktop> withHandler;
        TemporaryDesktop bare;
        if (c.handler)
            withHandler.emplace(*c.handler, c.program);
        const auto run = withHandler
                             ? withHandler->open("cuvo://import?url=x", c.options)
                             : runDesktopProbe({"open", "cuvo://import?url=x"}, bare.environment());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, c.expected);
        EXPECT_EQ(run.errors, "") << "nothing of the handler reaches our standard error";
        EXPECT_GE(run.elapsed, c.atLeast);
    }
}

TEST(DesktopLink, LinkArrivesWholeAsOneArgument) {
    HandlerDesktop desktop("printf '%s\\n%s' \"$#\" \"$1\" > received\n");
    // Characters that a shell or a form decoder would change.
    const auto link = *platform::Url::fromComponents(
        "cuvo", "import", {{"url", "https://a.example/r?x=1&y='2' $HOME;|`id` \"q\" %u"}});
    const auto run = desktop.open(link.absoluteString());
    EXPECT_EQ(run.output, "taken\n");
    EXPECT_EQ(readFile(desktop.file("received")), "1\n" + link.absoluteString());
}

TEST(DesktopLink, HandlerThatCannotStartIsARefusal) {
    HandlerDesktop desktop("exit 0\n");
    // An executable whose interpreter is missing: exec fails with ENOENT.
    std::ofstream(desktop.file("cuvo-handler"), std::ios::trunc) << "#!/nonexistent/sh\nexit 0\n";
    const auto run = desktop.open("cuvo://import?url=x");
    EXPECT_EQ(run.output,
              "refused\nCouldn’t start " + handlerName + ": No such file or directory.");
}

TEST(DesktopLink, HandlerStillRunningAfterTheWaitHasTakenTheLinkAndRunsOn) {
    const struct Case {
        const char* name;
        std::vector<std::string> options;
        std::chrono::milliseconds atLeast;
    } cases[] = {
        {"an ordinary handler, after the launch wait", {"--launch-wait-ms", "300"}, 300ms},
        {"a reporting handler, once the wait is cancelled",
         {"--reporting", "cuvo-handler", "--launch-wait-ms", "50", "--cancel-after-ms", "300"},
         300ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerDesktop desktop(runsUntilStopped);
        const auto run = desktop.open("cuvo://import?url=x", c.options);
        EXPECT_EQ(run.output, "taken\n");
        EXPECT_GE(run.elapsed, c.atLeast);
        EXPECT_LT(run.elapsed, 20s) << "not waited for until it ends";
        const int handler = desktop.handlerId();
        EXPECT_TRUE(isRunning(handler)) << "it outlives the program that started it";
        EXPECT_EQ(::getsid(handler), handler) << "in a session of its own";
        std::ofstream(desktop.file("stop")) << "";
    }
}

TEST(DesktopLink, ChattyHandlerNeitherBlocksNorReachesOurOutputs) {
    // Far more than a pipe holds, on both outputs, before the last words.
    const std::string chatty = "head -c 300000 /dev/zero | tr '\\0' x\necho\necho 'last words'\n"
                               "head -c 300000 /dev/zero | tr '\\0' y >&2\necho 'the end' >&2\n";
    {
        HandlerDesktop desktop(chatty);
        const auto run = desktop.open("cuvo://import?url=x");
        EXPECT_EQ(run.output, "taken\n");
        EXPECT_EQ(run.errors, "");
    }
    {
        HandlerDesktop desktop(chatty, "cuvo-save");
        const auto run = desktop.open("cuvo://import?url=x", {"--reporting", "cuvo-save"});
        EXPECT_TRUE(run.output.starts_with("taken\n")) << run.output.substr(0, 100);
        EXPECT_TRUE(run.output.ends_with("\nlast words"));
        EXPECT_LE(run.output.size(), 16u * 1024) << "only the end of a long answer is kept";
        EXPECT_EQ(run.errors, "");
    }
}

} // namespace
