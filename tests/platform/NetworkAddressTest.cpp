#include "cuvo/platform/NetworkAddress.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

using namespace cuvo;

namespace {

struct AddressCase {
    const char* host;    // as a URL or a person writes it
    const char* address; // what it is, as a message prints it
    bool local;
};

const AddressCase addressCases[] = {
    // Loopback, however written.
    {"127.0.0.1", "127.0.0.1", true},
    {"127.1", "127.0.0.1", true},
    {"2130706433", "127.0.0.1", true},
    {"0x7f.1", "127.0.0.1", true},
    {"0177.0.0.1", "127.0.0.1", true},
    {"127.255.255.254", "127.255.255.254", true},
    {"[::1]", "::1", true},
    {"::1", "::1", true},
    {"[::ffff:127.0.0.1]", "::ffff:127.0.0.1", true},
    // Unspecified and "this network".
    {"0.0.0.0", "0.0.0.0", true},
    {"0", "0.0.0.0", true},
    {"0.1.2.3", "0.1.2.3", true},
    {"[::]", "::", true},
    // Private.
    {"10.0.0.1", "10.0.0.1", true},
    {"10.255.255.255", "10.255.255.255", true},
    {"172.16.0.1", "172.16.0.1", true},
    {"172.31.255.255", "172.31.255.255", true},
    {"172.15.255.255", "172.15.255.255", false},
    {"172.32.0.1", "172.32.0.1", false},
    {"192.168.0.1", "192.168.0.1", true},
    {"192.168.77.1", "192.168.77.1", true},
    {"192.169.0.1", "192.169.0.1", false},
    {"[fc00::]", "fc00::", true},
    {"[fd12:3456::1]", "fd12:3456::1", true},
    {"[fe00::1]", "fe00::1", false},
    // Link-local.
    {"169.254.0.1", "169.254.0.1", true},
    {"169.254.169.254", "169.254.169.254", true},
    {"[fe80::]", "fe80::", true},
    {"[fe80::1%1]", "fe80::1", true},
    {"[febf::1]", "febf::1", true},
    {"[fec0::1]", "fec0::1", true}, // the former site-local
    // Shared address space.
    {"100.64.0.1", "100.64.0.1", true},
    {"100.127.255.255", "100.127.255.255", true},
    {"100.63.255.255", "100.63.255.255", false},
    {"100.128.0.1", "100.128.0.1", false},
    // Multicast and broadcast.
    {"224.0.0.1", "224.0.0.1", true},
    {"239.255.255.250", "239.255.255.250", true},
    {"[ff02::1]", "ff02::1", true},
    {"255.255.255.255", "255.255.255.255", true},
    // IPv4 inside IPv6 is judged as its IPv4 address.
    {"[::ffff:192.168.1.1]", "::ffff:192.168.1.1", true},
    {"[::ffff:8.8.8.8]", "::ffff:8.8.8.8", false},
    {"[::127.0.0.1]", "::127.0.0.1", true},
    {"[::8.8.8.8]", "::8.8.8.8", false},
    {"[64:ff9b::7f00:1]", "64:ff9b::7f00:1", true},
    {"[64:ff9b::c0a8:101]", "64:ff9b::c0a8:101", true},
    {"[64:ff9b::808:808]", "64:ff9b::808:808", false},
    // Public.
    {"8.8.8.8", "8.8.8.8", false},
    {"1.1.1.1", "1.1.1.1", false},
    {"93.184.216.34", "93.184.216.34", false},
    {"223.255.255.255", "223.255.255.255", false},
    {"[2001:4860::1]", "2001:4860::1", false},
    {"2001:4860:4860::8888", "2001:4860:4860::8888", false},
    {"[2a00:1450:4001::1]", "2a00:1450:4001::1", false},
};

} // namespace

TEST(NetworkAddress, JudgesAddressesHoweverWritten) {
    for (const AddressCase& testCase : addressCases) {
        SCOPED_TRACE(testCase.host);
        const std::optional<sockaddr_storage> address =
            platform::NetworkAddress::numeric(testCase.host, 8080);
        ASSERT_TRUE(address);
        const sockaddr& judged = reinterpret_cast<const sockaddr&>(*address);
        EXPECT_EQ(platform::NetworkAddress::text(judged), testCase.address);
        EXPECT_EQ(platform::NetworkAddress::isLocalNetwork(judged), testCase.local);
    }
}

TEST(NetworkAddress, NumericHostsCarryTheirPort) {
    const auto ipv4 = platform::NetworkAddress::numeric("127.1", 8080);
    ASSERT_TRUE(ipv4);
    ASSERT_EQ(ipv4->ss_family, AF_INET);
    EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in&>(*ipv4).sin_port), 8080);
    const auto ipv6 = platform::NetworkAddress::numeric("[::1]", 443);
    ASSERT_TRUE(ipv6);
    ASSERT_EQ(ipv6->ss_family, AF_INET6);
    EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in6&>(*ipv6).sin6_port), 443);
}

TEST(NetworkAddress, NamesAndOtherTextAreNoNumericHost) {
    for (const char* host :
         {"", "localhost", "example.com", "127.0.0.1.", " 127.0.0.1", "127.0.0.1 ", "1.2.3.4.5",
          "256.0.0.1", "[::1", "::1]", "[]", "[127.0.0.1]x", "::g"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(platform::NetworkAddress::numeric(host));
    }
}

TEST(NetworkAddress, AnotherFamilyIsLocalAndHasNoText) {
    sockaddr address{};
    address.sa_family = AF_UNIX;
    EXPECT_TRUE(platform::NetworkAddress::isLocalNetwork(address));
    EXPECT_EQ(platform::NetworkAddress::text(address), "");
}

TEST(NetworkAddress, TheRefusalNamesTheAddress) {
    EXPECT_EQ(platform::NetworkAddress::refusal("192.168.77.1"),
              "Cuvo doesn't import from addresses on your own network (192.168.77.1).");
    EXPECT_EQ(platform::NetworkAddress::refusal("::1"),
              "Cuvo doesn't import from addresses on your own network (::1).");
}
