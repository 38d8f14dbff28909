#pragma once

// The rule on addresses of the user's own network: an import that a web link started must not
// reach into the machine or its local network (a router's page, a printer, a service on
// loopback). The rule judges the numeric address that a connection is made to, however the host
// was written.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The system's socket addresses (<sys/socket.h>, <netinet/in.h>), which a caller that builds or
// reads one includes itself: this header keeps the socket functions (accept, bind, send, …) out
// of every file that includes it.
struct sockaddr;
struct sockaddr_storage;

namespace cuvo::platform::NetworkAddress {

// Which addresses are refused. The product always judges with `isLocalNetwork`; tests pass their
// own rule (one loopback address counting as public) where only loopback servers are at hand.
using Rule = std::function<bool(const sockaddr& address)>;

// Whether `address` (AF_INET or AF_INET6; its port is not looked at) is on the user's own network
// or no single host of the Internet:
// - IPv4: 0.0.0.0/8 (this network), 10/8, 172.16/12, 192.168/16 (private), 100.64/10 (shared,
//   carrier-grade NAT), 127/8 (loopback), 169.254/16 (link-local), 224/4 (multicast),
//   255.255.255.255 (broadcast);
// - IPv6: :: (unspecified), ::1 (loopback), fc00::/7 (unique local), fe80::/10 (link-local),
//   fec0::/10 (the former site-local), ff00::/8 (multicast);
// - an IPv4 address inside IPv6 is judged as that IPv4 address: IPv4-mapped (::ffff:a.b.c.d),
//   IPv4-compatible (::a.b.c.d) and the NAT64 well-known prefix (64:ff9b::a.b.c.d).
// Any other family (a Unix socket) counts as local.
bool isLocalNetwork(const sockaddr& address);

// Whether `rule` (isLocalNetwork when empty) refuses `address`. A rule that throws refuses: it
// is asked where nothing may be thrown (libcurl's callbacks, the browser's protocol loop).
bool isRefused(const Rule& rule, const sockaddr& address) noexcept;

// The address of a numeric host as URLs and people write it: IPv4 in any of the forms that
// inet_aton reads ("127.0.0.1", "127.1", "2130706433", "0x7f.1"), IPv6 with or without brackets
// ("::1", "[::ffff:127.0.0.1]"). Its port is `port`. Nothing for a name or anything else.
std::optional<sockaddr_storage> numeric(std::string_view host, int port = 0);

// The address as a message shows it: "192.168.77.1", "::1", "::ffff:127.0.0.1". Empty for
// another family.
std::string text(const sockaddr& address);

// What the user is told when an address is refused, with the address as `text` gives it:
// "Cuvo doesn't import from addresses on your own network (192.168.77.1)."
std::string refusal(std::string_view addressText);

} // namespace cuvo::platform::NetworkAddress
