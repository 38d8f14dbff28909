/*
 * Fetches from loopback test servers to check the GET call: the request it sends, redirects
 * followed to a final address and content type, and the http/https-only rule on every hop. It also
 * covers the 32 MB body bound, the idle time-out against the bound on the whole transfer, the
 * message and libcurl detail of each failure, and cancellation through a per-thread flag. Failures
 * arrive as Http::Error exceptions carrying a reason, a readable message and a detail.
 */
#include "cuvo/platform/Http.h"

#include "cuvo/platform/Cancellation.h"
#include "support/LoopbackServer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace cuvo;

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Short enough for tests; the product passes its own time-outs.
constexpr double shortTimeout = 1;

// Runs a GET expected to fail and returns its reason; a GET that succeeds is recorded as a test
// failure and answered with transfer so the caller still gets a value.
platform::Http::Error::Reason failureReason(const platform::Url& url,
                                            double timeout = shortTimeout) {
    try {
        platform::Http::get(url, {}, timeout);
    } catch (const platform::Http::Error& error) {
        // Every failure must carry a non-empty message.
        EXPECT_STRNE(error.what(), "");
        return error.reason();
    }
    ADD_FAILURE() << "no error for " << url.absoluteString();
    return platform::Http::Error::Reason::transfer;
}

// Parses an address written in the test, flagging an unparsable one as a test failure.
platform::Url address(const std::string& text) {
    auto url = platform::Url::parse(text);
    EXPECT_TRUE(url) << text;
    return *url;
}

} // namespace

TEST(Http, FetchesBodyStatusAndSendsTheGivenHeaders) {
    LoopbackServer server;
    server.on("/page", HttpReply::html("<title>Soup</title>"));
    server.on("/missing", HttpReply::html("<h1>Gone</h1>", 404));

    platform::Http::Response page = platform::Http::get(
        server.address("/page?x=1"), {{"Accept", "text/html"}, {"X-Test", "a b"}}, 5);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<title>Soup</title>");
    // Without a redirect, the reported address is the one asked for, query included.
    EXPECT_EQ(page.url.absoluteString(), server.url("/page?x=1"));
    auto request = server.requests("/page").at(0);
    EXPECT_EQ(request.target, "/page?x=1");
    // The header is found under the lower-case name accept although it was sent as Accept.
    EXPECT_EQ(request.header("accept"), "text/html");
    EXPECT_EQ(request.header("X-Test"), "a b");
    // No Referer is added on the caller's behalf.
    EXPECT_FALSE(request.header("Referer"));

    // An error status is a response like any other: the caller judges it.
    platform::Http::Response missing = platform::Http::get(server.address("/missing"), {}, 5);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "<h1>Gone</h1>");
}

TEST(Http, FollowsRedirectsAndReportsTheFinalAddress) {
    LoopbackServer server;
    server.on("/final", HttpReply::html("arrived"));
    server.on("/relative", HttpReply::redirect("/final"));
    // Two hops: /absolute (301, absolute address) leads to /relative (relative address), which
    // leads to /final, the address the response must report.
    server.on("/absolute", HttpReply::redirect(server.url("/relative"), 301));
    platform::Http::Response response = platform::Http::get(server.address("/absolute"), {}, 5);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "arrived");
    EXPECT_EQ(response.url.absoluteString(), server.url("/final"));
}

// A page's encoding is read from the header of the response that brought it, not from a
// redirect's (which says UTF-8 here).
TEST(Http, GivesTheFinalResponsesContentType) {
    LoopbackServer server;
    server.on("/final", HttpReply::bytes("Cr\xE8me", "text/html; charset=ISO-8859-1"));
    server.on("/moved", HttpReply::redirect("/final"));
    const platform::Http::Response response = platform::Http::get(server.address("/moved"), {}, 5);
    // The body bytes come back untouched, with the content type of /final rather than that of the
    // redirect.
    EXPECT_EQ(response.body, "Cr\xE8me");
    EXPECT_EQ(response.contentType, "text/html; charset=ISO-8859-1");
}

TEST(Http, FetchesOnlyHttpAndHttpsAlsoAfterARedirect) {
    LoopbackServer server;
    server.on("/to-file", HttpReply::redirect("file:///etc/passwd"));
    server.on("/to-ftp", HttpReply::redirect("ftp://127.0.0.1/recipe.txt"));
    // Redirects to file or ftp and direct addresses with those schemes must all fail as
    // unsupportedScheme, with a message naming http and https.
    for (const platform::Url& url : {server.address("/to-file"), server.address("/to-ftp"),
                                     address("file:///etc/passwd"), address("ftp://127.0.0.1/x")}) {
        SCOPED_TRACE(url.absoluteString());
        try {
            platform::Http::get(url, {}, shortTimeout);
            ADD_FAILURE() << "fetched";
        } catch (const platform::Http::Error& error) {
            EXPECT_EQ(error.reason(), platform::Http::Error::Reason::unsupportedScheme);
            EXPECT_NE(std::string(error.what()).find("http and https"), std::string::npos)
                << error.what();
        }
    }
}

TEST(Http, BoundsTheBody) {
    LoopbackServer server;
    server.on("/endless", HttpReply::endlessBody());
    try {
        platform::Http::get(server.address("/endless"), {}, 5);
        ADD_FAILURE() << "an endless body was accepted";
    } catch (const platform::Http::Error& error) {
        EXPECT_EQ(error.reason(), platform::Http::Error::Reason::tooLarge);
        EXPECT_STREQ(error.what(), "The response is larger than 32 MB.");
    }

    // Exactly at the bound is still a body.
    const std::string chunk(1024 * 1024, 'y');
    // 32 chunks of 1 MiB sent without pause come to exactly maximumBodySize, which must still be
    // accepted; past it, the endless body above fails.
    server.on("/full", HttpReply::trickle(chunk, 32, 0ms));
    EXPECT_EQ(platform::Http::get(server.address("/full"), {}, 5).body.size(),
              platform::Http::maximumBodySize);
}

TEST(Http, DataThatKeepsComingDoesNotTimeOut) {
    // A silent server times out (see below); this one sends over about two seconds, never
    // pausing as long as the time-out.
    LoopbackServer server;
    server.on("/slow", HttpReply::trickle("data", 8, 250ms));
    // 8 chunks of 4 bytes every 250 ms make 32 bytes over about two seconds, longer than the
    // one-second time-out yet never silent for a whole second.
    EXPECT_EQ(platform::Http::get(server.address("/slow"), {}, shortTimeout).body.size(), 32u);
}

TEST(Http, DataThatKeepsComingEndsAtTheDeadline) {
    // A byte every 100 ms for a minute: never as still as the time-out, so only the bound on the
    // whole transfer ends it.
    LoopbackServer server;
    server.on("/trickling", HttpReply::trickle("x", 600, 100ms));
    const auto start = std::chrono::steady_clock::now();
    try {
        // The fourth argument bounds the whole transfer at 1.5 s; the one-second idle time-out
        // never fires because a byte arrives every 100 ms.
        platform::Http::get(server.address("/trickling"), {}, shortTimeout, 1.5);
        ADD_FAILURE() << "fetched";
    } catch (const platform::Http::Error& error) {
        EXPECT_EQ(error.reason(), platform::Http::Error::Reason::timedOut);
        EXPECT_STREQ(error.what(), "The request timed out.");
    }
    // The 600 chunks would take a minute, so ending under 20 s shows the 1.5 s bound stopped it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "ended long before its end";
}

// The message is what a person reads, in a browser's words; libcurl's text, with its ports and
// option values, stays in the detail.
TEST(Http, EachFailureSaysOnePlainSentenceAndKeepsLibcurlsTextAsDetail) {
    LoopbackServer server;
    // /silent never answers, /loop redirects to itself, /dropped closes the connection partway
    // through its body, and /undecodable claims gzip for bytes that are not gzip.
    server.on("/silent", HttpReply::silent());
    server.on("/loop", HttpReply::redirect("/loop"));
    server.on("/dropped", HttpReply::dropped("part of a page", 2));
    HttpReply undecodable = HttpReply::bytes("not gzip at all", "application/octet-stream");
    undecodable.headers.emplace_back("Content-Encoding", "gzip");
    server.on("/undecodable", undecodable);
    server.on("/to-file", HttpReply::redirect("file:///etc/passwd"));

    using Reason = platform::Http::Error::Reason;
    // Each case gives the expected reason, the exact message and a piece that must appear in
    // libcurl's detail; the scheme refusal has no libcurl text, so its detail must be empty. The
    // TLS case speaks https to the plain HTTP port.
    struct Case {
        const char* name;
        std::string address;
        Reason reason;
        const char* message;
        const char* detail; // a part of libcurl's text; empty where there is none
    } cases[] = {
        {"nothing listens", "http://127.0.0.1:" + std::to_string(closedPort()) + "/",
         Reason::transfer, "Couldn’t connect to the server.", "Failed to connect to 127.0.0.1"},
        {"no answer", server.url("/silent"), Reason::timedOut, "The request timed out.",
         "Operation"},
        {"redirect loop", server.url("/loop"), Reason::transfer,
         "Too many redirects occurred trying to open the page.", "Maximum (20) redirects"},
        {"TLS to a plain HTTP server",
         "https://127.0.0.1:" + std::to_string(server.port()) + "/silent", Reason::transfer,
         "A secure connection to the server couldn’t be made.", "SSL"},
        {"closed in the middle of the body", server.url("/dropped"), Reason::transfer,
         "The network connection was lost.", "transfer closed"},
        {"body that cannot be decoded", server.url("/undecodable"), Reason::transfer,
         "The server’s response couldn’t be read.", "unencoding"},
        {"redirect to a file", server.url("/to-file"), Reason::unsupportedScheme,
         "Only http and https addresses can be fetched, not “file”.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The one-second shortTimeout is what makes /silent fail as timedOut.
            platform::Http::get(address(c.address), {}, shortTimeout);
            ADD_FAILURE() << "fetched";
        } catch (const platform::Http::Error& error) {
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_STREQ(error.what(), c.message);
            // An empty fragment means the detail itself must be empty, not that any detail will
            // do.
            if (*c.detail)
                EXPECT_NE(error.detail().find(c.detail), std::string::npos) << error.detail();
            else
                EXPECT_EQ(error.detail(), "");
        }
    }
}

TEST(Http, EndsWhenTheThreadsCancellationFlagIsSet) {
    LoopbackServer server;
    server.on("/silent", HttpReply::silent());
    std::atomic<bool> cancelled = false;
    // The scope ties the flag to this thread's transfers; with a 30 s time-out, only the flag set
    // after 200 ms can end the GET, and it must end as cancelled, not timedOut.
    platform::Cancellation::Scope scope(cancelled);
    std::thread canceller([&] {
        std::this_thread::sleep_for(200ms);
        cancelled = true;
    });
    EXPECT_EQ(failureReason(server.address("/silent"), 30),
              platform::Http::Error::Reason::cancelled);
    // After the join the flag stays set and the scope is still open, so the second GET must fail
    // as cancelled at once.
    canceller.join();

    // Already set: nothing is fetched.
    EXPECT_EQ(failureReason(server.address("/silent"), 30),
              platform::Http::Error::Reason::cancelled);
}
