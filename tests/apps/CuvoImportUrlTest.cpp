/*
 * Runs the cuvo-import url command as a separate program against a loopback web server, then
 * checks its exit status, standard output, standard error and what it leaves in its temporary
 * folder. The fixture serves two pages and the photo both of them name: one page carries the
 * recipe as JSON-LD in its HTML, and the other page's script adds the same JSON-LD only after the
 * page has loaded. runCuvoImport starts the program with the given arguments and run settings. A
 * success prints a JSON draft, or a link with --link. A failure exits 1 with a message starting
 * "cuvo-import: ", and a wrong command line exits 2 with the usage text.
 */
#include "CuvoImportRun.h"
#include "cuvo/model/ReceivedLink.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/Url.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;

using namespace std::chrono_literals;
using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

// The image is a path relative to the page, so the run has to resolve it against the page's
// address and fetch it from the same server before the imageData check can pass.
const std::string recipeJsonLd =
    R"({"@type":"Recipe","name":"Toast","image":"/toast.jpg","recipeIngredient":["1 slice bread"],)"
    R"("recipeInstructions":"Toast the bread."})";

// The title element carries a site suffix, while the tests expect the draft's title to be exactly
// "Toast".
const std::string staticPage = "<html><head><title>Toast | Site</title>"
                               "<script type=\"application/ld+json\">" +
                               recipeJsonLd + "</script></head><body></body></html>";

// The recipe data appears half a second after the page has loaded.
const std::string scriptedPage =
    "<html><head><title>Toast</title></head><body><script>addEventListener('load', () => "
    "setTimeout(() => { const s = document.createElement('script'); "
    "s.type = 'application/ld+json'; s.textContent = '" +
    recipeJsonLd + "'; document.head.appendChild(s); }, 500));</script></body></html>";

// A failure that is told at once ends well before the 15 s that a rendering may take, even on a
// busy machine.
constexpr auto failureLimit = 10s;

class CuvoImportUrl : public testing::Test {
protected:
    // Every user may write to the folder, and the sticky bit is set as on the system's temporary
    // folder. Each route is registered before any test starts a run.
    void SetUp() override {
        // Open to every user as the system's is: root's browser runs as another user.
        std::filesystem::permissions(temporary_.path(), std::filesystem::perms::all |
                                                            std::filesystem::perms::sticky_bit);
        server_.on("/static", HttpReply::html(staticPage));
        server_.on("/scripted", HttpReply::html(scriptedPage));
        // A 40 by 30 solid-colour bitmap encoded as JPEG, served with its content type.
        server_.on("/toast.jpg",
                   HttpReply::bytes(jpegFile(solidBitmap(40, 30, 220, 180, 90)), "image/jpeg"));
    }

    // A run whose temporary folder is the test's own, to see what the run leaves there.
    CuvoImportRun withTemporaryFolder() const {
        // Only TMPDIR is set; every other run setting keeps its default.
        return {.environment = environmentWith({{"TMPDIR", temporary_.path().string()}})};
    }
    // Lists every entry still in the folder, so a failed comparison prints the names of what the
    // run left behind.
    std::vector<std::filesystem::path> leftInTemporaryFolder() const {
        return {std::filesystem::directory_iterator(temporary_.path()),
                std::filesystem::directory_iterator()};
    }

    LoopbackServer server_;
    TemporaryFolder temporary_{"cuvo-tmpdir"};
};

} // namespace

TEST_F(CuvoImportUrl, PrintsTheDraftOfStaticAndScriptBuiltPagesWithTheirPhotos) {
    // Both pages must give the same draft. SCOPED_TRACE tags each failure with the page that
    // caused it.
    for (const char* path : {"/static", "/scripted"}) {
        SCOPED_TRACE(path);
        const CuvoImportOutcome result =
            runCuvoImport({"url", server_.url(path)}, withTemporaryFolder());
        ASSERT_EQ(result.status, 0) << result.err;
        // Without onTerminal, standard error is not a terminal, so any output there fails the
        // test.
        EXPECT_EQ(result.err, "") << "progress is shown on a terminal only";
        const auto draft = platform::Json::parse(result.out);
        ASSERT_TRUE(draft && draft->asObject()) << result.out;
        EXPECT_EQ(*draft->member("title")->asString(), "Toast");
        EXPECT_EQ(*draft->member("sourceURL")->asString(), server_.url(path));
        ASSERT_TRUE(draft->member("imageData")) << "the photo was not loaded";
        EXPECT_EQ(draft->member("ingredients")->asArray()->size(), 1u);
        // Rendering and photo loading may create temporary files, and each run must remove them
        // before it exits.
        EXPECT_EQ(leftInTemporaryFolder(), std::vector<std::filesystem::path>{});
    }
}

// The link Save would open: the downloaded draft, with its photo, the address as its source.
TEST_F(CuvoImportUrl, LinkCarriesTheDownloadedDraft) {
    // The query has an ampersand and a plus sign, so the draft's sourceURL only matches if the
    // address passes through the link unchanged.
    const std::string address = server_.url("/static?x=1&y=a+b");
    const CuvoImportOutcome result = runCuvoImport({"url", address, "--link"});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), '\n');
    // The trailing newline is cut off before parsing, so read sees only the link itself.
    const auto content = model::ReceivedLink::read(result.out.substr(0, result.out.size() - 1));
    ASSERT_TRUE(std::holds_alternative<model::ReceivedLink::Draft>(content)) << result.out;
    const auto& draft = std::get<model::ReceivedLink::Draft>(content).draft;
    EXPECT_EQ(draft.title, "Toast");
    EXPECT_EQ(draft.sourceURL, platform::Url::parse(address));
    EXPECT_TRUE(draft.imageData) << "the photo travels with it";
}

TEST_F(CuvoImportUrl, ShowsProgressWhenStandardErrorIsATerminal) {
    // Only the scripted page's expected output has a "rendering the page" line, because its recipe
    // data does not exist in the downloaded HTML. Every line ends in "\r\n".
    for (const auto& [path, expected] :
         {std::pair{"/static", "cuvo-import: downloading\r\ncuvo-import: loading the photo\r\n"},
          std::pair{"/scripted", "cuvo-import: downloading\r\ncuvo-import: rendering the page\r\n"
                                 "cuvo-import: loading the photo\r\n"}}) {
        SCOPED_TRACE(path);
        const CuvoImportOutcome result =
            runCuvoImport({"url", server_.url(path)}, {.onTerminal = true});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, expected);
    }
}

TEST_F(CuvoImportUrl, AnErrorPageFailsWithItsStatusAtOnce) {
    // The error page has a title; the browser, shown the same page, gives up on its status.
    server_.on("/missing.html", HttpReply::html("<title>Error response</title>Not here", 404));
    const auto start = Clock::now();
    const CuvoImportOutcome result =
        runCuvoImport({"url", server_.url("/missing.html")}, withTemporaryFolder());
    // Fails if the run instead waited out a rendering before it gave up.
    EXPECT_LT(Clock::now() - start, failureLimit);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "cuvo-import: The site responded with an error (HTTP 404).\n");
    EXPECT_EQ(leftInTemporaryFolder(), std::vector<std::filesystem::path>{});
}

TEST_F(CuvoImportUrl, AnAddressThatCannotBeReachedFailsAtOnce) {
    // A closed local port, a name under the reserved .invalid domain that does not resolve, and
    // the same host with no scheme. All three are valid addresses that cannot be reached.
    const std::vector<std::string> addresses = {
        "http://127.0.0.1:" + std::to_string(closedPort()) + "/toast", "http://toast.invalid/",
        "toast.invalid/recipe", // without a scheme: an address all the same
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const auto start = Clock::now();
        const CuvoImportOutcome result = runCuvoImport({"url", address}, withTemporaryFolder());
        EXPECT_LT(Clock::now() - start, failureLimit);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.out, "");
        // rfind with position 0 equals 0 only when the message starts with the prefix.
        EXPECT_EQ(result.err.rfind("cuvo-import: ", 0), 0u) << result.err;
        // These are network failures, so the message must not include the usage text that exit
        // status 2 carries.
        EXPECT_EQ(result.err.find("usage:"), std::string::npos) << result.err;
        EXPECT_EQ(leftInTemporaryFolder(), std::vector<std::filesystem::path>{});
    }
}

TEST_F(CuvoImportUrl, AWrongCommandLineIsAUsageError) {
    // The cases are a missing address, text that is not an address, and addresses whose scheme is
    // not web. "recipe.pdf" is expected to be refused here, unlike "toast.invalid/recipe" above.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"url"},
                                               {"url", "not a url"},
                                               {"url", "file:///etc/passwd"},
                                               {"url", "ftp://127.0.0.1/recipe"},
                                               {"url", "mailto:cook@example.com"},
                                               {"url", "javascript:alert(1)"},
                                               {"url", "recipe.pdf"}}) {
        // No TMPDIR change and no server request is needed: the run is expected to refuse before
        // doing any work.
        const CuvoImportOutcome result = runCuvoImport(arguments);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("usage: cuvo-import url URL"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}
