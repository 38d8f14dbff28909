#include "cuvo/platform/Json.h"
#include "cuvo/platform/Url.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace cuvo;

extern char** environ;

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

using testing_support::readFile;

// Runs the built cuvo-import with `arguments`; standard error goes to a file, or to a terminal
// (a pseudo-terminal that the test reads) when `onTerminal`.
Outcome runCuvoImport(const std::vector<std::string>& arguments, bool onTerminal = false) {
    const fs::path out =
        fs::temp_directory_path() / ("cuvo-import-url-" + std::to_string(::getpid()) + ".out");
    const fs::path err =
        fs::temp_directory_path() / ("cuvo-import-url-" + std::to_string(::getpid()) + ".err");
    std::vector<std::string> words{(binaryDir() / "apps" / "cuvo-import").string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int terminal = -1, terminalSide = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (onTerminal) {
        if (::openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0)
            return {};
        posix_spawn_file_actions_adddup2(&actions, terminalSide, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0)
        return outcome;
    if (onTerminal) {
        ::close(terminalSide);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0)
                outcome.err.append(buffer, static_cast<std::size_t>(n));
            else if (!(n < 0 && errno == EINTR))
                break; // EIO once the program has closed its side
        }
        ::close(terminal);
    }
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = readFile(out);
    if (!onTerminal)
        outcome.err = readFile(err);
    fs::remove(out);
    fs::remove(err);
    return outcome;
}

const std::string recipeJsonLd =
    R"({"@type":"Recipe","name":"Toast","image":"/toast.jpg","recipeIngredient":["1 slice bread"],)"
    R"("recipeInstructions":"Toast the bread."})";

const std::string staticPage = "<html><head><title>Toast | Site</title>"
                               "<script type=\"application/ld+json\">" +
                               recipeJsonLd + "</script></head><body></body></html>";

// The recipe data appears half a second after the page has loaded.
const std::string scriptedPage =
    "<html><head><title>Toast</title></head><body><script>addEventListener('load', () => "
    "setTimeout(() => { const s = document.createElement('script'); "
    "s.type = 'application/ld+json'; s.textContent = '" +
    recipeJsonLd + "'; document.head.appendChild(s); }, 500));</script></body></html>";

class CuvoImportUrl : public testing::Test {
protected:
    void SetUp() override {
        server_.on("/static", HttpReply::html(staticPage));
        server_.on("/scripted", HttpReply::html(scriptedPage));
        server_.on("/toast.jpg",
                   HttpReply::bytes(jpegFile(solidBitmap(40, 30, 220, 180, 90)), "image/jpeg"));
    }
    LoopbackServer server_;
};

} // namespace

TEST_F(CuvoImportUrl, PrintsTheDraftOfStaticAndScriptBuiltPagesWithTheirPhotos) {
    for (const char* path : {"/static", "/scripted"}) {
        SCOPED_TRACE(path);
        const Outcome result = runCuvoImport({"url", server_.url(path)});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "") << "progress is shown on a terminal only";
        const auto draft = platform::Json::parse(result.out);
        ASSERT_TRUE(draft && draft->asObject()) << result.out;
        EXPECT_EQ(*draft->member("title")->asString(), "Toast");
        EXPECT_EQ(*draft->member("sourceURL")->asString(), server_.url(path));
        ASSERT_TRUE(draft->member("imageData")) << "the photo was not loaded";
        EXPECT_EQ(draft->member("ingredients")->asArray()->size(), 1u);
    }
}

TEST_F(CuvoImportUrl, LinkPrintsTheImportLinkOfTheSharedAddress) {
    const std::string address = server_.url("/static?x=1&y=a+b");
    const Outcome result = runCuvoImport({"url", address, "--link"});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), '\n');
    const auto link = platform::Url::parse(result.out.substr(0, result.out.size() - 1));
    ASSERT_TRUE(link) << result.out;
    EXPECT_EQ(link->scheme(), "cuvo");
    EXPECT_EQ(link->host(), "import");
    EXPECT_EQ(link->queryItems(),
              (std::vector<std::pair<std::string, std::string>>{{"url", address}}));
}

TEST_F(CuvoImportUrl, ShowsProgressWhenStandardErrorIsATerminal) {
    for (const auto& [path, expected] :
         {std::pair{"/static", "cuvo-import: downloading\r\ncuvo-import: loading the photo\r\n"},
          std::pair{"/scripted", "cuvo-import: downloading\r\ncuvo-import: rendering the page\r\n"
                                 "cuvo-import: loading the photo\r\n"}}) {
        SCOPED_TRACE(path);
        const Outcome result = runCuvoImport({"url", server_.url(path)}, true);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, expected);
    }
}

TEST_F(CuvoImportUrl, APageThatGivesNoRecipeFailsWithTheDownloadError) {
    // The download gets a 404; the rendering (which waits its whole 15 seconds) finds no title.
    const Outcome result = runCuvoImport({"url", server_.url("/missing")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "cuvo-import: The site responded with an error (HTTP 404).\n");
}

TEST_F(CuvoImportUrl, AWrongCommandLineIsAUsageError) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"url"}, {"url", "not a url"}, {"url", "http://a.example/", "http://b.example/"}}) {
        const Outcome result = runCuvoImport(arguments);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("usage: cuvo-import url URL"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}
