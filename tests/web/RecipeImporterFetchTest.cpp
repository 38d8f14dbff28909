/*
 * End-to-end tests of RecipeImporter::fetchDraft, which downloads a page, parses it, renders it in
 * a browser when the download is incomplete or refused, and then loads the photo. Each test serves
 * pages from a LoopbackServer and counts browser processes with BrowserWatch. This lets it check
 * the resulting draft or error, and also whether a rendering happened and left nothing behind.
 * FetchOptions carry the time-outs, the progress callback and the browser settings, and quick()
 * shortens them where timing is not the subject. Failure tests also bound the elapsed time with
 * failureLimit.
 */
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/Http.h"
#include "cuvo/web/RecipeImporter.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/PdfWriter.h"
#include "support/ProcessTable.h"
#include "support/TemporaryFolder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace cuvo;

using namespace std::chrono_literals;
using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

// The plain download is expected to send exactly this User-Agent. Servers below that refuse this
// value therefore refuse only the download, while the browser, which sends something else, gets
// through.
const std::string browserUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/18.0 Safari/605.1.15";

// Short deadlines where the deadline itself is not what a test is about.
web::RecipeImporter::FetchOptions quick() {
    // Two seconds for the download and for the photo, one and a half for rendering: enough for
    // local replies, short enough that an unexpected wait ends a test quickly.
    web::RecipeImporter::FetchOptions options;
    options.downloadTimeoutSeconds = 2;
    options.renderTimeout = 1500ms;
    options.photoTimeoutSeconds = 2;
    return options;
}

// name and image are pasted in unescaped, so they must hold no double quote or backslash; the
// default image is a relative path resolved against the page address.
std::string recipeJsonLd(const std::string& name, const std::string& image = "/photo.jpg") {
    return R"({"@context":"https://schema.org","@type":"Recipe","name":")" + name +
           R"(","image":")" + image +
           R"(","recipeIngredient":["1 onion","2 cups stock"],)"
           R"("recipeInstructions":[{"@type":"HowToStep","text":"Simmer."}]})";
}

// A static page whose JSON-LD alone makes a complete draft, so no rendering should be needed.
std::string completePage(const std::string& name) {
    return "<html><head><title>" + name + " | Site</title><script type=\"application/ld+json\">" +
           recipeJsonLd(name) + "</script></head><body></body></html>";
}

// Only meta tags and a title: no ingredients, no steps.
const std::string metaOnlyPage =
    R"(<html><head><title>Meta Soup</title><meta name="description" content="A soup.">)"
    R"(<meta property="og:title" content="Meta Soup"></head><body><p>Soup</p></body></html>)";

// A title in the static HTML; the recipe data is added by a script half a second after load.
std::string scriptedPage(const std::string& name) {
    // The JSON is placed inside a single-quoted JavaScript string, so recipeJsonLd's output must
    // hold no single quote or backslash. Before the script runs, the download sees only the title,
    // which leaves the draft incomplete and forces a rendering.
    return "<html><head><title>" + name +
           "</title></head><body><script>addEventListener('load', () => setTimeout(() => {"
           "const s = document.createElement('script'); s.type = 'application/ld+json';"
           "s.textContent = '" +
           recipeJsonLd(name) + "'; document.head.appendChild(s);}, 500));</script></body></html>";
}

// A page with a title and nothing else, served with error statuses below.
std::string titledPage(const std::string& title) {
    return "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
}

// A failure that is told at once ends the call well before the product's 15 s rendering, even on
// a busy machine that is slow to start a browser.
constexpr auto failureLimit = 10s;

std::string photoBytes() {
    return jpegFile(solidBitmap(64, 48, 200, 120, 40));
}

// Takes the optional so that a missing imageData simply gives false.
bool isJPEG(const std::optional<std::string>& bytes) {
    return bytes && bytes->rfind("\xFF\xD8\xFF", 0) == 0;
}

} // namespace

TEST(FetchDraft, ACompleteStaticPageIsDownloadedOnceWithItsPhotoAndNotRendered) {
    LoopbackServer server;
    server.on("/soup", HttpReply::html(completePage("Soup")));
    server.on("/photo.jpg", HttpReply::bytes(photoBytes(), "image/jpeg"));
    BrowserWatch watch;
    std::vector<web::RecipeImporter::FetchStep> steps;
    auto options = quick();
    options.progress = [&](web::RecipeImporter::FetchStep step) { steps.push_back(step); };

    const model::RecipeDraft draft =
        web::RecipeImporter::fetchDraft(server.address("/soup"), options);

    EXPECT_EQ(draft.title, "Soup");
    EXPECT_TRUE(draft.isComplete());
    EXPECT_EQ(draft.sourceURL, server.address("/soup"));
    EXPECT_TRUE(isJPEG(draft.imageData));
    // Exactly one request: the complete page is neither downloaded again nor opened by a browser.
    ASSERT_EQ(server.requests("/soup").size(), 1u);
    const HttpRequest request = server.requests("/soup")[0];
    EXPECT_EQ(request.header("User-Agent"), browserUserAgent);
    EXPECT_EQ(request.header("Accept"), "text/html,application/xhtml+xml");
    ASSERT_EQ(server.requests("/photo.jpg").size(), 1u);
    // The photo request names the page, in its url form, as Referer.
    EXPECT_EQ(server.requests("/photo.jpg")[0].header("Referer"), server.url("/soup"));
    EXPECT_EQ(watch.browsersSeen(), 0u) << "a complete download must not be rendered";
    // No rendering step between the two, in line with browsersSeen being 0.
    EXPECT_EQ(steps, (std::vector{web::RecipeImporter::FetchStep::downloading,
                                  web::RecipeImporter::FetchStep::loadingPhoto}));
}

TEST(FetchDraft, AnIncompleteRenderingLeavesTheDownloadedDraft) {
    LoopbackServer server;
    server.on("/meta", HttpReply::html(metaOnlyPage));
    BrowserWatch watch;
    const model::RecipeDraft draft =
        web::RecipeImporter::fetchDraft(server.address("/meta"), quick());
    EXPECT_EQ(draft.title, "Meta Soup");
    EXPECT_EQ(draft.summary, "A soup.");
    EXPECT_TRUE(draft.ingredients.empty());
    EXPECT_TRUE(draft.steps.empty());
    // One browser was started because the download lacked ingredients and steps; its rendering was
    // no better, so the downloaded draft with its meta title and description is returned.
    EXPECT_EQ(watch.browsersSeen(), 1u);
    EXPECT_TRUE(watch.leftovers().empty()) << "a browser process outlived the import";
}

TEST(FetchDraft, RecipeDataBuiltByScriptsComesFromTheRenderedPage) {
    LoopbackServer server;
    server.on("/stew", HttpReply::html(scriptedPage("Stew")));
    server.on("/photo.jpg", HttpReply::bytes(photoBytes(), "image/jpeg"));
    // Watches the temporary folder so that any file the import leaves there shows up in entries().
    PrivateTemporaryFolder temporary;
    BrowserWatch watch;
    std::vector<web::RecipeImporter::FetchStep> steps;
    auto options = quick();
    options.renderTimeout = 30s; // the early return on the JSON-LD block ends the wait
    options.progress = [&](web::RecipeImporter::FetchStep step) { steps.push_back(step); };

    const model::RecipeDraft draft =
        web::RecipeImporter::fetchDraft(server.address("/stew"), options);

    EXPECT_TRUE(draft.isComplete());
    EXPECT_EQ(draft.title, "Stew");
    EXPECT_EQ(draft.ingredients, (std::vector<std::string>{"1 onion", "2 cups stock"}));
    EXPECT_EQ(draft.sourceURL, server.address("/stew"));
    EXPECT_TRUE(isJPEG(draft.imageData));
    // rendering sits between downloading and loadingPhoto because the static page lacked the
    // recipe.
    EXPECT_EQ(steps, (std::vector{web::RecipeImporter::FetchStep::downloading,
                                  web::RecipeImporter::FetchStep::rendering,
                                  web::RecipeImporter::FetchStep::loadingPhoto}));
    EXPECT_TRUE(watch.leftovers().empty()) << "a browser process outlived the import";
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{})
        << "the import left files in the temporary folder";
}

TEST(FetchDraft, APageRefusedToTheDownloadIsTakenFromTheBrowser) {
    LoopbackServer server;
    // Refuses the download's user agent, serves the browser's (and the photo to anybody).
    server.on("/guarded", [](const HttpRequest& request) {
        if (request.header("User-Agent") == browserUserAgent)
            return HttpReply::html("", 403);
        return HttpReply::html(completePage("Guarded"));
    });
    server.on("/photo.jpg", HttpReply::bytes(photoBytes(), "image/jpeg"));
    auto options = quick();
    // A long render limit, so the outcome depends on the rendered page becoming complete, not on a
    // deadline.
    options.renderTimeout = 30s;
    const model::RecipeDraft draft =
        web::RecipeImporter::fetchDraft(server.address("/guarded"), options);
    // The download's 403 does not end the call: the browser is served the complete page, and its
    // draft, photo included, is returned.
    EXPECT_EQ(draft.title, "Guarded");
    EXPECT_TRUE(draft.isComplete());
    EXPECT_TRUE(isJPEG(draft.imageData));
}

TEST(FetchDraft, AnErrorPageIsNoRecipeAndFailsAtOnceWithItsStatus) {
    LoopbackServer server;
    server.on("/missing.html", HttpReply::html(titledPage("Error response"), 404));
    server.on("/forbidden", HttpReply::html(titledPage("Oops"), 403));
    server.on("/broken", HttpReply::html(titledPage("Oops"), 500));
    server.on("/empty", HttpReply::html("", 403)); // the browser shows its own error page
    struct Case {
        const char* path;
        int status;
    };
    // /unknown has no handler, and the expected status for it is 404.
    for (const Case& c : {Case{"/missing.html", 404}, Case{"/forbidden", 403}, Case{"/broken", 500},
                          Case{"/empty", 403}, Case{"/unknown", 404}}) {
        SCOPED_TRACE(c.path);
        PrivateTemporaryFolder temporary;
        BrowserWatch watch;
        const auto start = Clock::now();
        try {
            web::RecipeImporter::fetchDraft(server.address(c.path)); // the product's time-outs
            ADD_FAILURE() << "a draft came from an error page";
        } catch (const model::RecipeImportError& error) {
            EXPECT_EQ(error.kind(), model::RecipeImportError::Kind::badResponse);
            EXPECT_EQ(error.what(),
                      "The site responded with an error (HTTP " + std::to_string(c.status) + ").");
        }
        // The product's own time-outs are used here, so staying under failureLimit shows the error
        // is not held back until the rendering wait runs out.
        EXPECT_LT(Clock::now() - start, failureLimit);
        EXPECT_EQ(watch.browsersSeen(), 1u) << "the browser may be served what the download is not";
        EXPECT_TRUE(watch.leftovers().empty()) << "a browser process outlived the import";
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{})
            << "the import left files in the temporary folder";
    }
}

TEST(FetchDraft, AnIncompleteRenderingDoesNotOutweighTheSitesRefusal) {
    LoopbackServer server;
    // Refuses the download's user agent; the browser gets a page with a title and no recipe.
    server.on("/guarded", [](const HttpRequest& request) {
        if (request.header("User-Agent") == browserUserAgent)
            return HttpReply::html(titledPage("Access denied"), 403);
        return HttpReply::html(metaOnlyPage);
    });
    try {
        web::RecipeImporter::fetchDraft(server.address("/guarded"), quick());
        FAIL() << "an incomplete rendering replaced the site's refusal";
    } catch (const model::RecipeImportError& error) {
        // The download's 403 is reported even though the browser, served a different page,
        // produced a titled draft.
        EXPECT_STREQ(error.what(), "The site responded with an error (HTTP 403).");
    }
}

TEST(FetchDraft, WhenRootCannotRenderTheDownloadIsKeptOrTheUserIsToldWhy) {
    // An effective user id of 0 means root; other users skip, because only root's browser is
    // started as another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root's browser runs as another user";
    LoopbackServer server;
    server.on("/meta", HttpReply::html(metaOnlyPage));
    // No recipe and no title in the HTML: only scripts could give one.
    server.on("/scripted", HttpReply::html("<html><body><script>document.title = 'Stew'"
                                           "</script></body></html>"));
    server.on("/forbidden", HttpReply::html(titledPage("Oops"), 403));
    auto options = quick();
    // An account that does not exist, so no browser can be started under it and every rendering is
    // impossible.
    options.browser.unprivilegedUser = "cuvo-no-such-user";
    BrowserWatch watch;

    const model::RecipeDraft draft =
        web::RecipeImporter::fetchDraft(server.address("/meta"), options);
    // With rendering impossible, the meta-only download still yields its draft.
    EXPECT_EQ(draft.title, "Meta Soup");

    // /scripted has no title without its scripts, and /forbidden answered 403 to the download; in
    // both cases only a rendering could decide, so the root message is given instead.
    for (const char* path : {"/scripted", "/forbidden"}) {
        SCOPED_TRACE(path);
        try {
            web::RecipeImporter::fetchDraft(server.address(path), options);
            ADD_FAILURE() << "a draft came without its page";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "Pages are not rendered when Cuvo runs as root.");
        }
    }
    // No browser process was seen across all three calls.
    EXPECT_EQ(watch.browsersSeen(), 0u);
}

TEST(FetchDraft, ADownloadThatFailsOnItsWayIsNotRendered) {
    LoopbackServer server;
    server.on("/loop", HttpReply::redirect("/loop"));
    server.on("/silent", HttpReply::silent());
    // The headers come at once; the body never does.
    server.on("/stalled", HttpReply::trickle("<html><head><title>Soup", 2, 60s));
    // Never still for long, but it would take a minute: the download's deadline ends it.
    server.on("/trickling", HttpReply::trickle("<p>", 300, 200ms));
    server.on("/to-file", HttpReply::redirect("file:///etc/passwd"));
    using Reason = platform::Http::Error::Reason;
    struct Case {
        std::string url;
        Reason reason;
    };
    // closedPort() gives a local port with nothing listening, and the reserved .invalid domain
    // never resolves, so both fail as transfer errors, as does the redirect loop.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/recipe", Reason::transfer},
        {"http://recipe.invalid/soup", Reason::transfer},
        {server.url("/loop"), Reason::transfer},
        {server.url("/silent"), Reason::timedOut},
        {server.url("/stalled"), Reason::timedOut},
        {server.url("/trickling"), Reason::timedOut},
        {server.url("/to-file"), Reason::unsupportedScheme},
        {"ftp://127.0.0.1/recipe", Reason::unsupportedScheme},
        {"file:///etc/passwd", Reason::unsupportedScheme},
        {"mailto:cook@example.com", Reason::unsupportedScheme},
        {"javascript:alert(1)", Reason::unsupportedScheme},
    };
    auto options = quick();
    // The trickle cases rely on two separate limits. /stalled pauses 60 s and is cut by the 1 s
    // downloadTimeoutSeconds. /trickling pauses only 200 ms between 300 pieces, 60 s in all, and
    // is cut by the 2 s downloadDeadlineSeconds.
    options.downloadTimeoutSeconds = 1;
    options.downloadDeadlineSeconds = 2;
    options.renderTimeout = 15s; // as the product waits: any rendering would show
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        BrowserWatch watch;
        const auto start = Clock::now();
        try {
            // Url::parse is dereferenced, so every case address, mailto and javascript included,
            // must parse; only the fetch may refuse it.
            web::RecipeImporter::fetchDraft(*platform::Url::parse(c.url), options);
            ADD_FAILURE() << "a draft came from an address that could not be downloaded";
        } catch (const platform::Http::Error& error) {
            EXPECT_EQ(error.reason(), c.reason) << error.what();
        }
        EXPECT_LT(Clock::now() - start, failureLimit);
        EXPECT_EQ(watch.browsersSeen(), 0u) << "a browser cannot do better than the download";
    }
}

TEST(FetchDraft, APictureOrAPdfIsNoPageAndIsNotRendered) {
    LoopbackServer server;
    server.on("/photo.png",
              HttpReply::bytes(pngFile(solidBitmap(80, 110, 200, 120, 40)), "image/png"));
    server.on("/photo.jpg", HttpReply::bytes(photoBytes(), "image/jpeg"));
    // What the server says does not count: the bytes do.
    server.on("/photo", HttpReply::bytes(photoBytes(), "text/html"));
    server.on("/recipe.pdf",
              HttpReply::bytes(pdfWith({textPage({"Soup", "1 onion"})}), "application/pdf"));
    // Each of the four files must end as noRecipeFound with no browser started.
    for (const char* path : {"/photo.png", "/photo.jpg", "/photo", "/recipe.pdf"}) {
        SCOPED_TRACE(path);
        BrowserWatch watch;
        try {
            web::RecipeImporter::fetchDraft(server.address(path), quick());
            ADD_FAILURE() << "a draft came from a file that is no page";
        } catch (const model::RecipeImportError& error) {
            EXPECT_EQ(error.kind(), model::RecipeImportError::Kind::noRecipeFound);
        }
        EXPECT_EQ(watch.browsersSeen(), 0u);
    }
}

TEST(FetchDraft, ARedirectedDownloadTakesTheFinalAddressAsSource) {
    LoopbackServer server;
    server.on("/old", HttpReply::redirect("/new"));
    server.on("/new", HttpReply::html(completePage("Moved")));
    const model::RecipeDraft draft =
        web::RecipeImporter::fetchDraft(server.address("/old"), quick());
    EXPECT_EQ(draft.title, "Moved");
    // sourceURL is the address after the redirect, not the one first requested.
    EXPECT_EQ(draft.sourceURL, server.address("/new"));
}

// A page in Latin-1 comes out as it reads in a browser, whether its server or the page itself
// names the encoding.
TEST(FetchDraft, APageIsReadInTheEncodingItsServerOrItsMetaElementNames) {
    struct Case {
        const char* what;
        std::string head;
        std::string contentType;
    };
    const Case cases[] = {
        {"the header names it, over a wrong meta element", "<meta charset=\"utf-8\">",
         "text/html; charset=ISO-8859-1"},
        {"the meta element names it", "<meta charset=\"iso-8859-1\">", "text/html"},
    };
    for (const Case& c : cases) {
        LoopbackServer server;
        // "Crème brûlée" in Latin-1: è (E8), û (FB) and é (E9) are not UTF-8.
        const std::string latin1Title = "Cr\xE8me br\xFBl\xE9"
                                        "e";
        const std::string page = "<html><head>" + c.head + "<title>" + latin1Title +
                                 "</title><script type=\"application/ld+json\">" +
                                 recipeJsonLd(latin1Title) + "</script></head><body></body></html>";
        server.on("/latin1", HttpReply::bytes(page, c.contentType));
        const model::RecipeDraft draft =
            web::RecipeImporter::fetchDraft(server.address("/latin1"), quick());
        // Read as Latin-1, the title must equal the UTF-8 spelling written in this source file.
        EXPECT_EQ(draft.title, "Crème brûlée") << c.what;
        EXPECT_TRUE(draft.isComplete()) << c.what;
    }
}

TEST(FetchDraft, CancellingDuringTheRenderingEndsTheImportAndTheBrowser) {
    LoopbackServer server;
    server.on("/meta", HttpReply::html(metaOnlyPage));
    // The flag bound by the Scope; setting it from the other thread must end fetchDraft with
    // Cancelled.
    std::atomic<bool> cancel{false};
    platform::Cancellation::Scope scope(cancel);
    BrowserWatch watch;
    auto options = quick();
    options.renderTimeout = 60s;
    std::jthread canceller([&] {
        // Polls every 50 ms for at most 600 rounds, 30 s in all, until a browser appears, then
        // cancels; the 60 s renderTimeout keeps the rendering from ending on its own first.
        for (int i = 0; i < 600 && watch.browsersSeen() == 0; ++i)
            std::this_thread::sleep_for(50ms);
        cancel = true;
    });
    EXPECT_THROW(web::RecipeImporter::fetchDraft(server.address("/meta"), options),
                 platform::Cancellation::Cancelled);
    // Joined before checking leftovers so the canceller has surely finished; otherwise the jthread
    // would join only at the end of the scope.
    canceller.join();
    EXPECT_TRUE(watch.leftovers().empty()) << "a browser process outlived the cancellation";
}
