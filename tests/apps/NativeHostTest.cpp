// The native-messaging host on real pipes, starting a stand-in for the sheet program that records
// what it was given, and downloading documents from a loopback server.

#include "cuvo/platform/Http.h"
#include "cuvo/platform/Json.h"
#include "support/LoopbackServer.h"
#include "support/ProcessTable.h"
#include "support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace cuvo;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string frame(std::string_view message) {
    const auto length = static_cast<std::uint32_t>(message.size());
    return std::string(reinterpret_cast<const char*>(&length), sizeof length) +
           std::string(message);
}

using testing_support::HttpReply;
using testing_support::LoopbackServer;
using testing_support::readFile;

std::string documentMessage(const std::string& address) {
    return frame(platform::Json::write(platform::JsonObject{{"document", address}}));
}

struct HostRun {
    int exitStatus = -1;
    std::string output;

    // The answer's JSON, unframed.
    platform::JsonValue answer() const {
        if (output.size() < 4)
            return {};
        std::uint32_t length = 0;
        std::memcpy(&length, output.data(), sizeof length);
        EXPECT_EQ(length, output.size() - 4);
        return platform::Json::parse(output.substr(4)).value_or(platform::JsonValue{});
    }
};

// A copy of the host in a folder of its own, beside a stand-in for the sheet program.
class NativeHost : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("cuvo-native-host-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        host_ = folder_ / "cuvo-native-host";
        fs::copy_file(testing_support::binaryDir() / "apps/cuvo-native-host", host_);
        record_ = folder_ / "record";
    }
    void TearDown() override { fs::remove_all(folder_); }

    void installStandInSheet() {
        const fs::path sheet = folder_ / "cuvo-share";
        std::ofstream script(sheet);
        // Records its arguments one per line, then what it reads from the file named last, which
        // must be a regular file: the sheet takes no other kind.
        script << "#!/bin/sh\n"
               << "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; last=$a; done;"
               << " test -f \"$last\" && echo --- || echo '--- not a regular file';"
               << " cat \"$last\"; } > '" << record_.string() << ".tmp'\n"
               << "mv '" << record_.string() << ".tmp' '" << record_.string()
               << "'\n"
               // Open like a window until the test removes the hold.
               << "while [ -e '" << hold().string() << "' ]; do sleep 0.02; done\n";
        script.close();
        fs::permissions(sheet, fs::perms::owner_all);
    }

    // The host as the browser starts it, `arguments` as a browser passes them: its standard input
    // and output are the ends of pipes that belong to the test.
    struct Started {
        pid_t pid = -1;
        int input = -1;  // the host's standard input
        int output = -1; // the host's standard output
    };
    Started start(const std::vector<std::string>& arguments) {
        int input[2], output[2];
        EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const std::string program = host_.string();
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        Started started;
        EXPECT_EQ(
            posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        started.input = input[1];
        started.output = output[0];
        return started;
    }

    // Everything the host writes until it closes its output, and how it exited.
    static HostRun finish(const Started& started) {
        HostRun result;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(started.output, buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
        ::close(started.output);
        int status = 0;
        ::waitpid(started.pid, &status, 0);
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Runs the host with `chunks` written to its standard input one after another, a short pause
    // between them, then standard input closed; `arguments` as a browser passes them.
    HostRun run(const std::vector<std::string>& chunks,
                const std::vector<std::string>& arguments = {"chrome-extension://test/"}) {
        const Started started = start(arguments);
        std::signal(SIGPIPE, SIG_IGN);
        std::thread writer([&] {
            for (const auto& chunk : chunks) {
                if (::write(started.input, chunk.data(), chunk.size()) < 0)
                    break;
                std::this_thread::sleep_for(20ms);
            }
            ::close(started.input);
        });
        HostRun result = finish(started);
        writer.join();
        return result;
    }

    // The host's answer says whether it started the sheet, and why not.
    static void expectAnswer(const HostRun& run, bool started) {
        EXPECT_EQ(run.exitStatus, started ? 0 : 1);
        const platform::JsonValue answer = run.answer();
        const platform::JsonValue* said = answer.member("started");
        ASSERT_TRUE(said && said->asBool()) << "no yes or no in the answer";
        EXPECT_EQ(*said->asBool(), started) << "error: " << error(run);
        if (!started) {
            EXPECT_FALSE(error(run).empty()) << "no reason in the answer";
        }
    }
    static std::string error(const HostRun& run) {
        const platform::JsonValue answer = run.answer();
        const platform::JsonValue* error = answer.member("error");
        return error && error->asString() ? *error->asString() : std::string();
    }

    // While this file exists, the stand-in sheet stays open.
    fs::path hold() const { return folder_ / "hold"; }

    // The stand-in's record, once it has written it.
    std::string awaitRecord() {
        for (int i = 0; i < 200 && !fs::exists(record_); ++i)
            std::this_thread::sleep_for(25ms);
        return fs::exists(record_) ? readFile(record_) : std::string();
    }

    fs::path folder_;
    fs::path host_;
    fs::path record_;
};

TEST_F(NativeHost, StartsTheSheetWithThePageAndAnswers) {
    installStandInSheet();
    const std::string html = "<html><head><title>Soup &amp; bread</title></head>"
                             "<body>ünïcödé \"quotes\"\n--page-url</body></html>";
    const platform::JsonObject message{{"url", "https://example.org/soup?x=1&y=2"}, {"html", html}};
    const std::string framed = frame(platform::Json::write(message));
    // The browser may deliver the message in pieces.
    const auto run = this->run({framed.substr(0, 2), framed.substr(2, 7), framed.substr(9)});

    expectAnswer(run, true);
    EXPECT_EQ(awaitRecord(),
              "--page-url\nhttps://example.org/soup?x=1&y=2\n--page-html\n/dev/fd/3\n---\n" + html);
}

// Each browser starts the host with arguments of its own; none of them is taken for an option.
TEST_F(NativeHost, StartsTheSheetWhateverArgumentsTheBrowserPasses) {
    installStandInSheet();
    const std::string framed = frame(platform::Json::write(
        platform::JsonObject{{"url", "https://example.org/soup"}, {"html", "<p>Soup</p>"}}));
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"none", {}},
        {"an origin", {"chrome-extension://abcdefghijklmnopabcdefghijklmnop/"}},
        {"an origin and a parent window",
         {"chrome-extension://abcdefghijklmnopabcdefghijklmnop/", "--parent-window=0"}},
        {"a manifest and an extension id",
         {"/usr/lib/mozilla/native-messaging-hosts/cuvo.json", "share@cuvo.example"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(record_);
        expectAnswer(this->run({framed}, c.arguments), true);
        EXPECT_EQ(awaitRecord(),
                  "--page-url\nhttps://example.org/soup\n--page-html\n/dev/fd/3\n---\n"
                  "<p>Soup</p>");
    }
}

// A person who runs the host to see what it is gets help, not a framed answer.
TEST_F(NativeHost, HelpIsTextAndStartsNothing) {
    installStandInSheet();
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const auto run = this->run({}, {option});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output.rfind("usage: cuvo-native-host", 0), 0u) << run.output;
        for (const char* mentioned : {"\"url\"", "\"html\"", "\"document\"", "Exit status"})
            EXPECT_NE(run.output.find(mentioned), std::string::npos) << mentioned;
        // A framed answer begins with its length, whose high bytes are zero.
        EXPECT_EQ(run.output.find('\0'), std::string::npos) << "a framed answer";
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(record_));
}

TEST_F(NativeHost, RefusesBadMessagesWithAnErrorAnswer) {
    installStandInSheet();
    const std::uint32_t oversized = 64u * 1024u * 1024u + 1u;
    const struct Case {
        const char* name;
        std::vector<std::string> input;
    } cases[] = {
        {"nothing at all", {}},
        {"empty message", {frame("")}},
        {"truncated length", {std::string("\x05\x00", 2)}},
        {"truncated message", {frame("{\"url\": \"https://a.example/\"}").substr(0, 12)}},
        {"oversized", {std::string(reinterpret_cast<const char*>(&oversized), 4) + "{"}},
        {"bad JSON", {frame("{\"url\": ")}},
        {"not an object", {frame("[\"https://a.example/\", \"<p>\"]")}},
        {"html missing", {frame("{\"url\": \"https://a.example/\"}")}},
        {"url not text", {frame("{\"url\": 42, \"html\": \"<p>\"}")}},
        {"document not text", {frame("{\"document\": [\"https://a.example/a.pdf\"]}")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectAnswer(this->run(c.input), false);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(record_)) << "no sheet may start for a refused message";
}

TEST_F(NativeHost, StartsTheSheetOnADownloadedDocumentAsAFile) {
    installStandInSheet();
    const std::string pdf = readFile(testing_support::fixturePath("document/recipe-page.pdf"));
    const std::string png =
        readFile(testing_support::fixturePath("document/recipe-screenshot.png"));
    ASSERT_FALSE(pdf.empty());
    ASSERT_FALSE(png.empty());
    LoopbackServer server;
    server.on("/menu.pdf", HttpReply::bytes(pdf, "application/pdf"));
    server.on("/moved", HttpReply::redirect("/menu.pdf"));
    // The bytes decide, not what the server calls them or how the address ends.
    server.on("/photo", HttpReply::bytes(png, "application/octet-stream"));
    const struct Case {
        const char* path;
        const std::string& bytes;
    } cases[] = {{"/menu.pdf", pdf}, {"/moved", pdf}, {"/photo", png}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        fs::remove(record_);
        const auto run = this->run({documentMessage(server.url(c.path))});
        expectAnswer(run, true);
        // Exactly the bytes served, in a file the sheet reads like one shared from the desktop.
        EXPECT_TRUE(awaitRecord() == "/dev/fd/3\n---\n" + c.bytes) << "record differs";
    }
}

TEST_F(NativeHost, RefusesDocumentsItCannotHaveAndStartsNothing) {
    installStandInSheet();
    const fs::path pdfFile = testing_support::fixturePath("document/recipe-page.pdf");
    LoopbackServer server;
    server.on("/page", HttpReply::html("<html><title>Soup</title></html>"));
    // Served as a PDF, but its bytes are a page.
    server.on("/claims.pdf", HttpReply::bytes("<html>Soup</html>", "application/pdf"));
    server.on("/empty", HttpReply::bytes("", "application/pdf"));
    server.on("/huge.pdf",
              HttpReply::bytes("%PDF-1.4\n" + std::string(platform::Http::maximumBodySize, ' '),
                               "application/pdf"));
    server.on("/to-a-file", HttpReply::redirect("file://" + pdfFile.string()));
    const struct Case {
        const char* name;
        std::string address;
        const char* errorMentions;
    } cases[] = {
        {"not found", server.url("/missing.pdf"), "404"},
        {"a page", server.url("/page"), "neither a PDF nor a picture"},
        {"a page served as a PDF", server.url("/claims.pdf"), "neither a PDF nor a picture"},
        {"nothing", server.url("/empty"), "neither a PDF nor a picture"},
        {"too large", server.url("/huge.pdf"), "larger"},
        // A local PDF, which the host must not read for a web page.
        {"a file address", "file://" + pdfFile.string(), "http"},
        {"redirected to a file", server.url("/to-a-file"), "http"},
        {"no address", "menu.pdf", "menu.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = this->run({documentMessage(c.address)});
        expectAnswer(run, false);
        EXPECT_NE(error(run).find(c.errorMentions), std::string::npos) << error(run);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(record_)) << "no sheet may start for a refused document";
}

// The extension knows that a tab's sheet is open while the host runs: the host ends when the sheet
// closes, and also when the browser lets go of it first, which must not close the sheet.
TEST_F(NativeHost, EndsWhenTheSheetClosesOrTheBrowserLetsGo) {
    installStandInSheet();
    const std::string framed = frame(platform::Json::write(
        platform::JsonObject{{"url", "https://example.org/soup"}, {"html", "<p>Soup</p>"}}));
    std::signal(SIGPIPE, SIG_IGN);
    for (const bool browserLetsGo : {false, true}) {
        SCOPED_TRACE(browserLetsGo ? "the browser lets go" : "the sheet closes");
        fs::remove(record_);
        std::ofstream(hold()).close();
        const Started host = start({"chrome-extension://test/"});
        ASSERT_EQ(::write(host.input, framed.data(), framed.size()),
                  static_cast<ssize_t>(framed.size()));
        ASSERT_NE(awaitRecord(), "") << "the sheet never started";

        // The answer comes while the sheet is open, and the host stays.
        std::string answer(4 + std::string_view(R"({"started":true})").size(), '\0');
        ASSERT_EQ(::read(host.output, answer.data(), answer.size()),
                  static_cast<ssize_t>(answer.size()));
        EXPECT_EQ(answer.substr(4), R"({"started":true})");
        pollfd ended{host.output, POLLIN, 0};
        EXPECT_EQ(::poll(&ended, 1, 200), 0) << "the host ended with its sheet still open";

        if (browserLetsGo)
            ::close(host.input);
        else
            fs::remove(hold());
        const HostRun rest = finish(host);
        EXPECT_EQ(rest.exitStatus, 0);
        EXPECT_EQ(rest.output, "");
        if (browserLetsGo) {
            // The stand-in still runs, in its own session.
            EXPECT_FALSE(
                testing_support::liveProcesses(0, (folder_ / "cuvo-share").string()).empty())
                << "the sheet closed with the host";
            fs::remove(hold());
        } else {
            ::close(host.input);
        }
    }
}

TEST_F(NativeHost, SaysSoWhenTheSheetCannotStart) {
    const std::string framed = frame(platform::Json::write(
        platform::JsonObject{{"url", "https://a.example/"}, {"html", "<p>"}}));
    const auto run = this->run({framed});
    expectAnswer(run, false);
    EXPECT_NE(error(run).find("cuvo-share"), std::string::npos) << error(run);
}

} // namespace
