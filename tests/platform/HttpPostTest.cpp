/*
 * Posts to a loopback test server and checks that the body and given headers arrive and the answer
 * comes back. It then checks that an endless answer is cut off by the size bound and that a late
 * or endlessly trickling answer is cut off by the time bound, each well within three seconds.
 */
#include "cuvo/platform/Http.h"
#include "support/LoopbackServer.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace cuvo;

using testing_support::HttpReply;
using testing_support::LoopbackServer;

TEST(HttpPost, SendsTheBodyAndReadsTheAnswer) {
    LoopbackServer server;
    server.on("/echo", [](const testing_support::HttpRequest& request) {
        return HttpReply::bytes(request.method + " " + request.body, "text/plain");
    });
    // The server echoes the method and body, so the answer proves both were sent; the last two
    // arguments are a five-second time bound and a 1024-byte size bound.
    platform::Http::Response response = platform::Http::post(
        server.address("/echo"), {{"Content-Type", "application/json"}}, R"({"a":1})", 5, 1024);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"(POST {"a":1})");
    EXPECT_EQ(server.requests("/echo")[0].header("Content-Type"), "application/json");
}

TEST(HttpPost, BoundsTheAnswerAndTheWholeWait) {
    LoopbackServer server;
    server.on("/endless", HttpReply::endlessBody());
    HttpReply slow = HttpReply::html("late");
    slow.delay = std::chrono::seconds(5);
    server.on("/slow", slow);
    // Data that keeps trickling in does not extend the bound.
    HttpReply trickle = HttpReply::html("x");
    trickle.chunks = -1;
    trickle.chunkInterval = std::chrono::milliseconds(200);
    server.on("/trickle", trickle);

    struct Case {
        const char* path;
        platform::Http::Error::Reason reason;
    } cases[] = {{"/endless", platform::Http::Error::Reason::tooLarge},
                 {"/slow", platform::Http::Error::Reason::timedOut},
                 {"/trickle", platform::Http::Error::Reason::timedOut}};
    // With a one-second bound and a 1 MiB limit, /endless must fail as too large, while /slow (5 s
    // delay) and /trickle (a chunk every 200 ms without end) must time out; the three-second check
    // shows the bound covers the whole wait.
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        try {
            platform::Http::post(server.address(c.path), {}, "{}", 1, 1024 * 1024);
            ADD_FAILURE() << c.path << " was accepted";
        } catch (const platform::Http::Error& error) {
            EXPECT_EQ(error.reason(), c.reason) << c.path << ": " << error.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.path;
    }
}
