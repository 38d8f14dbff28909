#pragma once

// HTTP GET over libcurl. Only http and https addresses are fetched, also after a redirect: an
// address of another scheme (file:, ftp:, …) would read local files or other services into a
// draft. Transfers on a thread with a `Cancellation::Scope` end when its flag is set. A GET may
// also refuse addresses on the user's own network (NetworkAddress), judged on the address that
// each connection is really made to.

#include "cuvo/platform/NetworkAddress.h"
#include "cuvo/platform/Url.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cuvo::platform {

namespace Http {

// A body larger than this ends the transfer with an error: an endless response must not
// exhaust memory.
inline constexpr std::size_t maximumBodySize = 32 * 1024 * 1024;
inline constexpr long maximumRedirects = 20;
// No download takes longer than this in all, however steadily its data arrives: a server that
// sends a byte a second must not hold an import open.
inline constexpr double longestDownloadSeconds = 60;

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Response {
    long status = 0; // the final response's status code
    Url url;         // the final address, after redirects
    std::string body;
    // The final response's Content-Type field as the server sent it ("text/html;
    // charset=ISO-8859-1"): what a page's encoding is read from (PageEncoding).
    std::optional<std::string> contentType;
};

// Why a transfer failed. what() is one plain sentence for the user, as a browser words it
// ("Couldn’t connect to the server."); detail() is the transport's own text, for a log.
class Error : public std::runtime_error {
public:
    enum class Reason {
        transfer,          // network, TLS, protocol errors
        timedOut,          // no connection or no data within the time-out
        tooLarge,          // body over `maximumBodySize`
        cancelled,         // the thread's cancellation flag was set
        unsupportedScheme, // not http or https, at the start or after a redirect
        localNetwork,      // no connection was made, and an address to connect to was refused
                           // as on the user's own network (GetOptions::refuseLocalNetwork)
    };
    Error(Reason reason, const std::string& message, std::string detail = {})
        : std::runtime_error(message), reason_(reason), detail_(std::move(detail)) {}
    Reason reason() const { return reason_; }
    // libcurl's message, such as "Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't
    // connect to server"; empty for failures that are this layer's own.
    const std::string& detail() const { return detail_; }

private:
    Reason reason_;
    std::string detail_;
};

// The User-Agent of a desktop browser, for pages and documents that a user opened in one: some
// sites refuse other clients.
inline constexpr const char* browserUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/18.0 Safari/605.1.15";

struct GetOptions {
    // Bounds the whole transfer, redirects and all.
    double totalSeconds = longestDownloadSeconds;
    // Refuses every connection to an address on the user's own network
    // (NetworkAddress::isLocalNetwork): the address judged is the one the connection is about to
    // be made to, after the host was resolved, however it was written ("127.1", "2130706433",
    // "[::ffff:127.0.0.1]"), on every hop of the redirects. When a host has several addresses,
    // the refused ones are passed over and another is tried; when none is left, the GET fails with
    // `localNetwork`, whose what() names the first refused address. No proxy is used then (not
    // even one the environment names), so that the address judged is the server's own. Off by
    // default: an address that the user typed or shared may well be on their own network.
    bool refuseLocalNetwork = false;
    // Which addresses count as the user's own network when they are refused; empty:
    // NetworkAddress::isLocalNetwork. Tests only.
    NetworkAddress::Rule localNetworkRule;
};

// GETs `url` with the given header fields, following redirects. `timeoutSeconds` is the longest
// wait for data: for the connection, and then between arrivals of data; `totalSeconds` bounds the
// whole transfer, redirects and all. Throws `Http::Error` (`timedOut` past either bound); any
// status code is a response.
Response get(const Url& url, const Headers& headers, double timeoutSeconds,
             double totalSeconds = longestDownloadSeconds);
// The same with the options above.
Response get(const Url& url, const Headers& headers, double timeoutSeconds,
             const GetOptions& options);

// POSTs `body` to `url` with the given header fields. `timeoutSeconds` bounds the whole exchange
// (the wait for an answer that is computed before it is sent, such as a language model's); a
// body over `bodyLimit` bytes ends the transfer with `tooLarge`. Throws `Http::Error`; any
// status code is a response.
Response post(const Url& url, const Headers& headers, const std::string& body,
              double timeoutSeconds, std::size_t bodyLimit);

} // namespace Http

} // namespace cuvo::platform
