#include "HostLookup.h"

#include "cuvo/platform/NetworkAddress.h"
#include "cuvo/platform/Text.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <system_error>
#include <thread>

namespace cuvo::platform {

namespace {

std::atomic<int> running{0};

// A fully qualified name may end in a dot.
std::string withoutTrailingDot(std::string host) {
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    return host;
}

bool isLocalhostName(const std::string& host) {
    const std::string name = Text::asciiLowercased(withoutTrailingDot(host));
    return name == "localhost" || name.ends_with(".localhost");
}

} // namespace

struct HostLookup::State {
    mutable std::mutex mutex;
    Outcome outcome = Outcome::pending;
    std::vector<sockaddr_storage> addresses;

    void settle(Outcome result, std::vector<sockaddr_storage> found = {}) {
        std::lock_guard lock(mutex);
        outcome = result;
        addresses = std::move(found);
    }
};

std::optional<std::vector<sockaddr_storage>> HostLookup::localhostAddresses(const std::string& host,
                                                                            int port) {
    if (!isLocalhostName(host))
        return std::nullopt;
    std::vector<sockaddr_storage> addresses;
    for (const char* loopback : {"127.0.0.1", "::1"})
        if (auto address = NetworkAddress::numeric(loopback, port))
            addresses.push_back(*address);
    return addresses;
}

std::optional<HostLookup> HostLookup::start(const std::string& host, int port) {
    auto state = std::make_shared<State>();
    if (auto address = NetworkAddress::numeric(host, port)) {
        state->settle(Outcome::found, {*address});
        return HostLookup(state);
    }
    if (auto addresses = localhostAddresses(host, port)) {
        state->settle(Outcome::found, std::move(*addresses));
        return HostLookup(state);
    }
    if (host.empty() || host.find('\0') != std::string::npos) {
        state->settle(Outcome::notFound);
        return HostLookup(state);
    }
    if (running.fetch_add(1) >= maximumRunning) {
        running.fetch_sub(1);
        return std::nullopt;
    }
    try {
        std::thread([state, host, port] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            const std::string service = std::to_string(port);
            addrinfo* found = nullptr;
            const int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
            if (error == 0) {
                std::vector<sockaddr_storage> addresses;
                for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
                    if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6) ||
                        entry->ai_addrlen > sizeof(sockaddr_storage))
                        continue;
                    sockaddr_storage address{};
                    std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
                    addresses.push_back(address);
                }
                ::freeaddrinfo(found);
                state->settle(addresses.empty() ? Outcome::notFound : Outcome::found,
                              std::move(addresses));
            } else {
                state->settle(error == EAI_NONAME || error == EAI_NODATA ? Outcome::notFound
                                                                         : Outcome::failed);
            }
            running.fetch_sub(1);
        }).detach();
    } catch (const std::system_error&) {
        running.fetch_sub(1);
        state->settle(Outcome::failed);
    }
    return HostLookup(state);
}

HostLookup::Outcome HostLookup::outcome() const {
    std::lock_guard lock(state_->mutex);
    return state_->outcome;
}

std::vector<sockaddr_storage> HostLookup::addresses() const {
    std::lock_guard lock(state_->mutex);
    return state_->addresses;
}

} // namespace cuvo::platform
