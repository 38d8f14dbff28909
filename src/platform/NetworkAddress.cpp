#include "cuvo/platform/NetworkAddress.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace cuvo::platform::NetworkAddress {

namespace {

// A block of IPv4 addresses: `prefix` in host order, its first `bits` bits significant.
struct Block {
    std::uint32_t prefix;
    int bits;
};

constexpr std::uint32_t ipv4(unsigned a, unsigned b, unsigned c, unsigned d) {
    return (a << 24) | (b << 16) | (c << 8) | d;
}

constexpr Block localIPv4[] = {
    {ipv4(0, 0, 0, 0), 8},          // "this network", the unspecified address among them
    {ipv4(10, 0, 0, 0), 8},         // private
    {ipv4(100, 64, 0, 0), 10},      // shared address space (carrier-grade NAT)
    {ipv4(127, 0, 0, 0), 8},        // loopback
    {ipv4(169, 254, 0, 0), 16},     // link-local
    {ipv4(172, 16, 0, 0), 12},      // private
    {ipv4(192, 168, 0, 0), 16},     // private
    {ipv4(224, 0, 0, 0), 4},        // multicast
    {ipv4(255, 255, 255, 255), 32}, // limited broadcast
};

bool isLocalIPv4(std::uint32_t address) {
    for (const Block& block : localIPv4) {
        const std::uint32_t mask = block.bits == 0 ? 0 : ~std::uint32_t(0) << (32 - block.bits);
        if ((address & mask) == block.prefix)
            return true;
    }
    return false;
}

std::uint32_t lastFourBytes(const unsigned char* bytes) {
    return ipv4(bytes[12], bytes[13], bytes[14], bytes[15]);
}

bool allZero(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

bool isLocalIPv6(const in6_addr& address) {
    const unsigned char* b = address.s6_addr;
    if (allZero(b, 15) && (b[15] == 0 || b[15] == 1)) // :: and ::1
        return true;
    if ((b[0] & 0xFE) == 0xFC) // fc00::/7, unique local
        return true;
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) // fe80::/10, link-local
        return true;
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) // fec0::/10, the former site-local
        return true;
    if (b[0] == 0xFF) // ff00::/8, multicast
        return true;
    // IPv4 inside IPv6: mapped (::ffff:0:0/96), compatible (::/96) and NAT64 (64:ff9b::/96).
    constexpr unsigned char nat64[12] = {0x00, 0x64, 0xFF, 0x9B};
    const bool mapped = allZero(b, 10) && b[10] == 0xFF && b[11] == 0xFF;
    const bool compatible = allZero(b, 12);
    const bool translated = std::memcmp(b, nat64, sizeof nat64) == 0;
    if (mapped || compatible || translated)
        return isLocalIPv4(lastFourBytes(b));
    return false;
}

} // namespace

bool isLocalNetwork(const sockaddr& address) {
    if (address.sa_family == AF_INET) {
        sockaddr_in ipv4Address;
        std::memcpy(&ipv4Address, &address, sizeof ipv4Address);
        return isLocalIPv4(ntohl(ipv4Address.sin_addr.s_addr));
    }
    if (address.sa_family == AF_INET6) {
        sockaddr_in6 ipv6Address;
        std::memcpy(&ipv6Address, &address, sizeof ipv6Address);
        return isLocalIPv6(ipv6Address.sin6_addr);
    }
    return true;
}

std::optional<sockaddr_storage> numeric(std::string_view host, int port) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty() || host.size() > 256 || host.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string name(host);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only: nothing is looked up. glibc reads IPv4 as inet_aton does.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    std::optional<sockaddr_storage> result;
    if (found->ai_addrlen <= sizeof(sockaddr_storage)) {
        sockaddr_storage storage{};
        std::memcpy(&storage, found->ai_addr, found->ai_addrlen);
        const auto networkPort = htons(static_cast<std::uint16_t>(port));
        if (storage.ss_family == AF_INET)
            reinterpret_cast<sockaddr_in&>(storage).sin_port = networkPort;
        else if (storage.ss_family == AF_INET6)
            reinterpret_cast<sockaddr_in6&>(storage).sin6_port = networkPort;
        result = storage;
    }
    ::freeaddrinfo(found);
    return result;
}

std::string text(const sockaddr& address) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (address.sa_family == AF_INET) {
        sockaddr_in ipv4Address;
        std::memcpy(&ipv4Address, &address, sizeof ipv4Address);
        if (::inet_ntop(AF_INET, &ipv4Address.sin_addr, buffer, sizeof buffer))
            return buffer;
    } else if (address.sa_family == AF_INET6) {
        sockaddr_in6 ipv6Address;
        std::memcpy(&ipv6Address, &address, sizeof ipv6Address);
        if (::inet_ntop(AF_INET6, &ipv6Address.sin6_addr, buffer, sizeof buffer))
            return buffer;
    }
    return {};
}

std::string refusal(std::string_view addressText) {
    return "Cuvo doesn't import from addresses on your own network (" + std::string(addressText) +
           ").";
}

bool isRefused(const Rule& rule, const sockaddr& address) noexcept {
    try {
        return rule ? rule(address) : isLocalNetwork(address);
    } catch (...) {
        return true;
    }
}

} // namespace cuvo::platform::NetworkAddress
