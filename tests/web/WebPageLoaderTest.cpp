#include "cuvo/web/WebPageLoader.h"

#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Cancellation.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/PdfWriter.h"
#include "support/ProcessTable.h"
#include "support/TemporaryFolder.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace cuvo;

using namespace std::chrono_literals;
using testing_support::HttpReply;
using testing_support::LoopbackServer;
using Clock = std::chrono::steady_clock;

namespace {

const std::string jsonLdBlock =
    R"(<script type="application/ld+json">{"@type":"Recipe","name":"Soup"}</script>)";

// Counts tenths of a second since the page started, in the document itself, from 0 as soon as
// the script runs: a snapshot shows that it is of the live document and how long after loading
// it was taken, however long the browser took to start.
const std::string tickScript =
    "<script>let ticks = 0; document.documentElement.dataset.ticks = ticks; setInterval(() => "
    "document.documentElement.dataset.ticks = ++ticks, 100);</script>";

const std::string staticRecipePage = "<html><head><title>Soup</title>" + jsonLdBlock +
                                     "</head><body>Soup" + tickScript + "</body></html>";

// The JSON-LD block appears half a second after the page has loaded.
const std::string scriptedRecipePage = R"(<html><head><title>Stew</title></head><body>
<script>
addEventListener('load', () => setTimeout(() => {
  const block = document.createElement('script');
  block.type = 'application/ld+json';
  block.textContent = '{"@type":"Recipe","name":"Stew"}';
  document.head.appendChild(block);
}, 500));
</script>)" + tickScript + "</body></html>";

// The tenths of a second counted in a snapshot; -1 when it holds no count.
int ticksIn(const std::string& html) {
    const std::string marker = "data-ticks=\"";
    const auto at = html.find(marker);
    return at == std::string::npos ? -1 : std::atoi(html.c_str() + at + marker.size());
}

// Long enough for a busy machine to take a snapshot after loading; the product waits 15 s.
constexpr auto snapshotDeadline = 5s;

// A failure that is told at once ends the call well before the product's 15 s, even on a busy
// machine that is slow to start a browser.
constexpr auto failureLimit = 10s;

std::string titledPage(const std::string& title) {
    return "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
}

} // namespace

TEST(WebPageLoader, ReturnsEarlyOnceTheDocumentHoldsJsonLd) {
    LoopbackServer server;
    server.on("/static", HttpReply::html(staticRecipePage));
    server.on("/scripted", HttpReply::html(scriptedRecipePage));
    struct Case {
        const char* path;
        const char* expected;
    };
    for (const Case& c : {Case{"/static", "\"name\":\"Soup\""}, Case{"/scripted", "Stew"}}) {
        SCOPED_TRACE(c.path);
        testing_support::PrivateTemporaryFolder temporary;
        testing_support::BrowserWatch watch;
        const auto page = web::WebPageLoader::html(server.address(c.path), 60s);
        // Taken from the live document at the first poll after the block appeared (which may
        // come before the first tenth of a second is counted), not at the deadline.
        const int ticks = ticksIn(page.html);
        EXPECT_GE(ticks, 0) << page.html;
        EXPECT_LT(ticks, 100) << "the snapshot was taken long after the block appeared";
        EXPECT_NE(page.html.find("application/ld+json"), std::string::npos);
        EXPECT_NE(page.html.find(c.expected), std::string::npos);
        EXPECT_EQ(page.url, server.address(c.path));
        EXPECT_EQ(watch.browsersSeen(), 1u);
        EXPECT_TRUE(watch.leftovers().empty()) << "a browser process outlived the call";
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{})
            << "the call left files in the temporary folder";
    }
}

TEST(WebPageLoader, WithoutJsonLdTheLastSnapshotIsReturnedAtTheDeadline) {
    LoopbackServer server;
    server.on("/plain", HttpReply::html("<html><head><title>Plain</title></head>"
                                        "<body><script>document.title = 'Changed'</script>"
                                        "</body></html>"));
    const auto start = Clock::now();
    const auto page = web::WebPageLoader::html(server.address("/plain"), snapshotDeadline);
    EXPECT_GE(Clock::now() - start, snapshotDeadline);
    // The document as the scripts left it.
    EXPECT_NE(page.html.find("<title>Changed</title>"), std::string::npos) << page.html;
    EXPECT_EQ(page.url, server.address("/plain"));
}

TEST(WebPageLoader, ARedirectedPageGivesTheAddressItEndedAt) {
    LoopbackServer server;
    server.on("/old", HttpReply::redirect("/new"));
    server.on("/new", HttpReply::html(staticRecipePage));
    const auto page = web::WebPageLoader::html(server.address("/old"), 60s);
    EXPECT_EQ(page.url, server.address("/new"));
    EXPECT_NE(page.html.find("Soup"), std::string::npos);
}

TEST(WebPageLoader, AnAddressThatGivesNoPageFailsAtOnceWithTheReason) {
    LoopbackServer server;
    server.on("/missing", HttpReply::html(titledPage("Error response"), 404));
    server.on("/forbidden", HttpReply::html(titledPage("Oops"), 403));
    server.on("/broken", HttpReply::html(titledPage("Oops"), 500));
    server.on("/old", HttpReply::redirect("/missing"));
    server.on("/loop", HttpReply::redirect("/loop"));
    HttpReply attachment = HttpReply::html(titledPage("Soup"));
    attachment.headers = {{"Content-Disposition", "attachment; filename=soup.html"}};
    server.on("/download", attachment);
    server.on("/photo.png", HttpReply::bytes(testing_support::pngFile(testing_support::solidBitmap(
                                                 80, 110, 200, 120, 40)),
                                             "image/png"));
    server.on("/recipe.pdf",
              HttpReply::bytes(testing_support::pdfWith({testing_support::textPage({"Soup"})}),
                               "application/pdf"));
    struct Case {
        std::string url;
        std::string message;
        std::optional<int> status; // for the site's own HTTP errors
    };
    const Case cases[] = {
        {server.url("/missing"), "The site responded with an error (HTTP 404).", 404},
        {server.url("/forbidden"), "The site responded with an error (HTTP 403).", 403},
        {server.url("/broken"), "The site responded with an error (HTTP 500).", 500},
        {server.url("/old"), "The site responded with an error (HTTP 404).", 404},
        {server.url("/unknown"), "The site responded with an error (HTTP 404).", 404},
        {"http://127.0.0.1:" + std::to_string(testing_support::closedPort()) + "/x",
         "The page could not be loaded (net::ERR_CONNECTION_REFUSED).", std::nullopt},
        {"http://recipe.invalid/soup", "The page could not be loaded (net::ERR_NAME_NOT_RESOLVED).",
         std::nullopt},
        {server.url("/loop"), "The page could not be loaded (net::ERR_TOO_MANY_REDIRECTS).",
         std::nullopt},
        {server.url("/download"), "The page could not be loaded (net::ERR_ABORTED).", std::nullopt},
        {server.url("/photo.png"), "The address shows no web page (image/png).", std::nullopt},
        {server.url("/recipe.pdf"), "The address shows no web page (application/pdf).",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        testing_support::PrivateTemporaryFolder temporary;
        testing_support::BrowserWatch watch;
        const auto start = Clock::now();
        try {
            web::WebPageLoader::html(*platform::Url::parse(c.url), 60s);
            ADD_FAILURE() << "a page came from an address that gives none";
        } catch (const model::RecipeImportError& error) {
            EXPECT_EQ(error.kind(), model::RecipeImportError::Kind::badResponse);
            EXPECT_EQ(error.statusCode(), c.status);
            EXPECT_EQ(error.what(), c.message);
        } catch (const web::PageNotShown& error) {
            EXPECT_EQ(c.status, std::nullopt);
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_LT(Clock::now() - start, failureLimit);
        EXPECT_TRUE(watch.leftovers().empty()) << "a browser process outlived the call";
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{})
            << "the call left files in the temporary folder";
    }
}

TEST(WebPageLoader, OnlyWebAddressesAreLoaded) {
    for (const char* text :
         {"file:///etc/passwd", "ftp://127.0.0.1/recipe", "mailto:cook@example.com",
          "javascript:alert(1)", "data:text/html,<title>Soup</title>"}) {
        SCOPED_TRACE(text);
        testing_support::BrowserWatch watch;
        const auto address = platform::Url::parse(text);
        ASSERT_TRUE(address);
        EXPECT_THROW(web::WebPageLoader::html(*address, 60s), web::PageNotShown);
        EXPECT_EQ(watch.browsersSeen(), 0u);
    }
}

TEST(WebPageLoader, APageThatNeverFinishesLoadingTimesOut) {
    LoopbackServer server;
    // Part of the document arrives at once; the rest never does.
    HttpReply endless = HttpReply::trickle("<title>Partial</title><p>more ", 1000, 100ms);
    endless.contentType = "text/html; charset=utf-8";
    server.on("/endless", endless);
    testing_support::BrowserWatch watch;
    try {
        web::WebPageLoader::html(server.address("/endless"), 1500ms);
        FAIL() << "a page that never finished loading gave a snapshot";
    } catch (const web::RequestTimedOut& error) {
        EXPECT_STREQ(error.what(), "The request timed out.");
    }
    EXPECT_TRUE(watch.leftovers().empty()) << "a browser process outlived the time-out";
}

TEST(WebPageLoader, ADeadlineOfZeroOrLessTimesOutAtOnce) {
    LoopbackServer server;
    server.on("/recipe", HttpReply::html(staticRecipePage));
    for (const auto timeout : {Clock::duration::zero(), -Clock::duration(1s)}) {
        EXPECT_THROW(web::WebPageLoader::html(server.address("/recipe"), timeout),
                     web::RequestTimedOut);
    }
}

TEST(WebPageLoader, CancellingEndsTheLoadAndTheBrowser) {
    LoopbackServer server;
    server.on("/plain", HttpReply::html("<title>Plain</title>"));
    std::atomic<bool> cancel{false};
    platform::Cancellation::Scope scope(cancel);
    testing_support::BrowserWatch watch;
    std::jthread canceller([&] {
        // Cancel once the browser is running (or after a while, if it never starts).
        for (int i = 0; i < 600 && watch.browsersSeen() == 0; ++i)
            std::this_thread::sleep_for(50ms);
        cancel = true;
    });
    EXPECT_THROW(web::WebPageLoader::html(server.address("/plain"), 60s),
                 platform::Cancellation::Cancelled);
    canceller.join();
    EXPECT_TRUE(watch.leftovers().empty()) << "a browser process outlived the cancellation";
}
