#pragma once

// The addresses of a host, looked up on a thread of its own so that the caller's loop goes on
// meanwhile and can give up on an answer that takes too long: getaddrinfo itself cannot be
// bounded. A numeric host and the "localhost" names are answered at once, without a thread.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace cuvo::platform {

class HostLookup {
public:
    enum class Outcome {
        pending,  // no answer yet
        found,    // addresses() holds at least one address
        notFound, // the name has no address
        failed,   // the resolver failed (temporarily) or no thread could be started
    };

    // At most this many lookups run at once in the process; start() waits for none.
    static constexpr int maximumRunning = 16;

    // Starts looking up the addresses of `host` (as a URL gives it: an IPv6 address in
    // brackets) for TCP on `port`. Nothing when `maximumRunning` lookups are running: ask again
    // later.
    static std::optional<HostLookup> start(const std::string& host, int port);

    Outcome outcome() const;
    // The addresses found, with `port`; empty unless the outcome is `found`.
    std::vector<sockaddr_storage> addresses() const;

    // The addresses that Chromium and libcurl give the "localhost" names ("localhost" and
    // "….localhost") without asking a resolver: 127.0.0.1 and ::1. Nothing for other hosts.
    static std::optional<std::vector<sockaddr_storage>> localhostAddresses(const std::string& host,
                                                                           int port);

private:
    struct State;
    explicit HostLookup(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_; // shared with the looking-up thread, which may outlive us
};

} // namespace cuvo::platform
