#pragma once

// An HTTP server inside the test process, on 127.0.0.1 (or another loopback address) and a port
// that the system picks, for tests that fetch over the network without leaving the machine.
//
//     testing_support::LoopbackServer server;
//     server.on("/recipe", [](const testing_support::HttpRequest& request) {
//         return testing_support::HttpReply::html("<title>Soup</title>");
//     });
//     server.on("/old", testing_support::HttpReply::redirect("/recipe"));
//     auto page = server.url("/recipe");          // "http://127.0.0.1:PORT/recipe"
//     ... fetch it ...
//     server.requests("/recipe")[0].header("User-Agent");
//
// Routes match the path exactly (the query is not part of it) and answer GET and POST requests; an
// unknown path answers 404. Handlers run on the server's threads. Every request is recorded.
// The server stops when the object is destroyed; replies that wait or stream endlessly end then.

#include "cuvo/platform/Url.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct HttpRequest {
    std::string method; // "GET", "POST"
    std::string path;   // without the query
    std::string target; // the path with its query, as the client sent it
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // what a POST sent

    // The value of the first header field of that name (case-insensitive); nothing if absent.
    std::optional<std::string> header(const std::string& name) const;
};

struct HttpReply {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // extra header fields
    // Waits this long before answering (a server that is slow to answer).
    std::chrono::milliseconds delay{0};
    // With chunks > 0 the body is sent that many times, each time as one chunk of a chunked
    // reply, `chunkInterval` apart (a slow download); with chunks < 0 for ever (an endless one).
    int chunks = 0;
    std::chrono::milliseconds chunkInterval{0};
    // With chunks > 0: after the last chunk the connection is closed without ending the body (a
    // connection lost in the middle of a download).
    bool dropsConnection = false;

    static HttpReply html(std::string body, int status = 200);
    static HttpReply bytes(std::string body, std::string contentType);
    // A 302 to `location` (a path on this server, or any address).
    static HttpReply redirect(std::string location, int status = 302);
    // Never answers while the server runs.
    static HttpReply silent();
    // An endless body of the given chunk.
    static HttpReply endlessBody(std::string chunk = std::string(64 * 1024, 'x'));
    // `count` chunks, `interval` apart.
    static HttpReply trickle(std::string chunk, int count, std::chrono::milliseconds interval);
    // `count` chunks, then the connection closes in the middle of the body.
    static HttpReply dropped(std::string chunk, int count);
};

class LoopbackServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    // Starts listening on `host` ("127.0.0.1", "127.0.0.2", "::1"); throws std::runtime_error if
    // no port can be had.
    explicit LoopbackServer(std::string host = "127.0.0.1");
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Answers GET and POST `path` with the handler's reply (replaces an earlier route of that
    // path).
    void on(const std::string& path, Handler handler);
    // Answers GET and POST `path` always with the same reply.
    void on(const std::string& path, HttpReply reply);

    int port() const;
    // "http://127.0.0.1:PORT" ("http://[::1]:PORT") followed by `pathAndQuery` (which starts
    // with "/").
    std::string url(const std::string& pathAndQuery) const;
    // The same as a Url value.
    cuvo::platform::Url address(const std::string& pathAndQuery) const;

    // The requests received so far, in order of arrival; with a path, only those for it.
    std::vector<HttpRequest> requests() const;
    std::vector<HttpRequest> requests(const std::string& path) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A loopback port on which nothing listens: connections to it are refused.
int closedPort();

} // namespace testing_support
