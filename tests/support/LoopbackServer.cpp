#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace cuvo;

namespace testing_support {

std::optional<std::string> HttpRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::nullopt;
}

HttpReply HttpReply::html(std::string body, int status) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

HttpReply HttpReply::bytes(std::string body, std::string contentType) {
    HttpReply reply;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

HttpReply HttpReply::redirect(std::string location, int status) {
    HttpReply reply;
    reply.status = status;
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

HttpReply HttpReply::silent() {
    HttpReply reply;
    reply.delay = std::chrono::hours(24);
    return reply;
}

HttpReply HttpReply::endlessBody(std::string chunk) {
    HttpReply reply;
    reply.contentType = "application/octet-stream";
    reply.body = std::move(chunk);
    reply.chunks = -1;
    return reply;
}

HttpReply HttpReply::trickle(std::string chunk, int count, std::chrono::milliseconds interval) {
    HttpReply reply;
    reply.contentType = "application/octet-stream";
    reply.body = std::move(chunk);
    reply.chunks = count;
    reply.chunkInterval = interval;
    return reply;
}

HttpReply HttpReply::dropped(std::string chunk, int count) {
    HttpReply reply = trickle(std::move(chunk), count, std::chrono::milliseconds(0));
    reply.dropsConnection = true;
    return reply;
}

struct LoopbackServer::State {
    httplib::Server server;
    std::thread thread;
    std::string host;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, Handler> routes;
    std::vector<HttpRequest> received;

    // Sleeps for `duration` unless the server stops first; false when it stopped.
    bool wait(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        return !stopped.wait_for(lock, duration, [this] { return stopping; });
    }
    bool isStopping() const {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        HttpRequest recorded;
        recorded.method = request.method;
        recorded.path = request.path;
        recorded.target = request.target;
        for (const auto& [name, value] : request.headers)
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
                name != "LOCAL_PORT")
                recorded.headers.emplace_back(name, value);
        recorded.body = request.body;
        Handler handler;
        {
            std::lock_guard lock(mutex);
            received.push_back(recorded);
            if (auto found = routes.find(request.path); found != routes.end())
                handler = found->second;
        }
        if (!handler) {
            response.status = 404;
            response.set_content("Not found", "text/plain");
            return;
        }
        HttpReply reply = handler(recorded);
        if (reply.delay.count() > 0 && !wait(reply.delay)) {
            response.status = 503;
            return;
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name, value);
        if (reply.chunks != 0) {
            auto chunk = std::make_shared<std::string>(std::move(reply.body));
            if (chunk->empty())
                *chunk = "x";
            auto sent = std::make_shared<int>(0);
            response.set_chunked_content_provider(
                reply.contentType,
                [this, chunk, sent, count = reply.chunks, interval = reply.chunkInterval,
                 drops = reply.dropsConnection](std::size_t, httplib::DataSink& sink) {
                    if (count > 0 && *sent == count) {
                        if (drops)
                            return false; // closes the connection before the body's end
                        sink.done();
                        return true;
                    }
                    if (*sent > 0 && interval.count() > 0 && !wait(interval))
                        return false;
                    if (isStopping())
                        return false;
                    ++*sent;
                    return sink.write(chunk->data(), chunk->size());
                });
        } else {
            response.set_content(reply.body, reply.contentType);
        }
    }
};

LoopbackServer::LoopbackServer(std::string host) : state_(std::make_shared<State>()) {
    State* state = state_.get();
    state->host = std::move(host);
    auto handle = [state](const httplib::Request& request, httplib::Response& response) {
        state->handle(request, response);
    };
    state->server.Get(".*", handle);
    state->server.Post(".*", handle);
    state->port = state->server.bind_to_any_port(state->host);
    if (state->port <= 0)
        throw std::runtime_error("The loopback server could not listen on " + state->host + ".");
    state->thread = std::thread([state] { state->server.listen_after_bind(); });
    // stop() only takes effect once the server runs: wait for it.
    while (!state->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->stopped.notify_all();
    state_->server.stop();
    if (state_->thread.joinable())
        state_->thread.join();
}

void LoopbackServer::on(const std::string& path, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->routes[path] = std::move(handler);
}

void LoopbackServer::on(const std::string& path, HttpReply reply) {
    on(path, [reply](const HttpRequest&) { return reply; });
}

int LoopbackServer::port() const {
    return state_->port;
}

std::string LoopbackServer::url(const std::string& pathAndQuery) const {
    const bool ipv6 = state_->host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + state_->host + "]" : state_->host) + ":" +
           std::to_string(state_->port) + pathAndQuery;
}

platform::Url LoopbackServer::address(const std::string& pathAndQuery) const {
    std::optional<platform::Url> parsed = platform::Url::parse(url(pathAndQuery));
    if (!parsed)
        throw std::runtime_error("Not an address: " + url(pathAndQuery));
    return *parsed;
}

std::vector<HttpRequest> LoopbackServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

std::vector<HttpRequest> LoopbackServer::requests(const std::string& path) const {
    std::vector<HttpRequest> matching;
    std::lock_guard lock(state_->mutex);
    for (const HttpRequest& request : state_->received)
        if (request.path == path)
            matching.push_back(request);
    return matching;
}

int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace testing_support
