#include "HostLookup.h"

#include "cuvo/platform/NetworkAddress.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace cuvo;

using namespace std::chrono_literals;

namespace {

// Waits (bounded) for the lookup's answer.
platform::HostLookup::Outcome answer(const platform::HostLookup& lookup) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (lookup.outcome() == platform::HostLookup::Outcome::pending &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    return lookup.outcome();
}

std::vector<std::string> texts(const platform::HostLookup& lookup) {
    std::vector<std::string> result;
    for (const sockaddr_storage& address : lookup.addresses())
        result.push_back(
            platform::NetworkAddress::text(reinterpret_cast<const sockaddr&>(address)));
    return result;
}

} // namespace

TEST(HostLookup, NumericHostsAndLocalhostNamesAreAnsweredAtOnce) {
    const struct {
        const char* host;
        std::vector<std::string> addresses;
    } cases[] = {
        {"127.0.0.1", {"127.0.0.1"}},
        {"127.1", {"127.0.0.1"}},
        {"[::1]", {"::1"}},
        {"[::ffff:192.168.1.1]", {"::ffff:192.168.1.1"}},
        {"localhost", {"127.0.0.1", "::1"}},
        {"LocalHost.", {"127.0.0.1", "::1"}},
        {"router.localhost", {"127.0.0.1", "::1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const auto lookup = platform::HostLookup::start(c.host, 80);
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->outcome(), platform::HostLookup::Outcome::found);
        EXPECT_EQ(texts(*lookup), c.addresses);
    }
}

TEST(HostLookup, ANameIsLookedUpOnAThreadOfItsOwn) {
    // /etc/hosts names this machine's own name; the test needs no network.
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    const auto lookup = platform::HostLookup::start(name, 443);
    ASSERT_TRUE(lookup);
    const auto outcome = answer(*lookup);
    EXPECT_NE(outcome, platform::HostLookup::Outcome::pending);
    if (outcome == platform::HostLookup::Outcome::found) {
        for (const sockaddr_storage& address : lookup->addresses())
            EXPECT_TRUE(address.ss_family == AF_INET || address.ss_family == AF_INET6);
    }
}

TEST(HostLookup, ANameWithoutAddressIsNotFound) {
    // .invalid names never resolve (RFC 6761); without a network the resolver fails instead.
    const auto lookup = platform::HostLookup::start("no-such-host.invalid", 80);
    ASSERT_TRUE(lookup);
    const auto outcome = answer(*lookup);
    EXPECT_TRUE(outcome == platform::HostLookup::Outcome::notFound ||
                outcome == platform::HostLookup::Outcome::failed);
    EXPECT_TRUE(lookup->addresses().empty());
}
