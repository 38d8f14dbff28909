#include "cuvo/platform/Http.h"

#include "cuvo/platform/Cancellation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <utility>
#include <vector>

namespace cuvo::platform {

namespace Http {

namespace {

constexpr const char* allowedProtocols = "http,https";

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::size_t maximumBodySize = Http::maximumBodySize;
    std::string body;
    bool tooLarge = false;
    bool cancelled = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    if (transfer.body.size() + length > transfer.maximumBodySize) {
        transfer.tooLarge = true;
        return 0; // ends the transfer
    }
    transfer.body.append(data, length);
    return length;
}

int checkCancellation(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(context);
    if (Cancellation::isRequested()) {
        transfer.cancelled = true;
        return 1; // aborts the transfer
    }
    return 0;
}

// Refuses connections to addresses on the user's own network, when a GET asks for that.
struct LocalNetworkGuard {
    NetworkAddress::Rule isLocal;
    std::vector<std::string> refused; // the refused addresses, in the order they were tried
};

bool isRefused(LocalNetworkGuard& guard, const curl_sockaddr& address) {
    const bool known = (address.family == AF_INET && address.addrlen >= sizeof(sockaddr_in)) ||
                       (address.family == AF_INET6 && address.addrlen >= sizeof(sockaddr_in6));
    if (!known)
        return true; // no Internet address: nothing a web link may reach
    return NetworkAddress::isRefused(guard.isLocal, address.addr);
}

// libcurl asks for each socket it connects with, with the address it is about to connect to: the
// resolved address of the host (or each one in turn, when it has several), on every hop of the
// redirects. A refused address gives no socket, which libcurl takes as a failed attempt at it.
curl_socket_t openSocket(void* context, curlsocktype purpose, curl_sockaddr* address) {
    auto& guard = *static_cast<LocalNetworkGuard*>(context);
    if (purpose != CURLSOCKTYPE_IPCXN || isRefused(guard, *address)) {
        try {
            guard.refused.push_back(NetworkAddress::text(address->addr));
        } catch (...) {
        }
        return CURL_SOCKET_BAD;
    }
    // Closed on exec: other threads may start programs meanwhile.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

struct EasyCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string schemeOf(const std::string& address) {
    const auto colon = address.find(':');
    return colon == std::string::npos ? std::string() : address.substr(0, colon);
}

// What a failed transfer tells the user: one sentence per kind of failure, as browsers word
// them. libcurl's own text names ports, milliseconds and option values; it goes to the detail.
constexpr const char* couldNotConnect = "Couldn’t connect to the server.";
constexpr const char* offline = "The Internet connection appears to be offline.";
constexpr const char* timedOut = "The request timed out.";
constexpr const char* hostNotFound = "A server with the specified hostname could not be found.";
constexpr const char* proxyNotFound = "The proxy server could not be found.";
constexpr const char* proxyFailed = "Couldn’t connect to the proxy server.";
constexpr const char* tooManyRedirects = "Too many redirects occurred trying to open the page.";
constexpr const char* insecure = "A secure connection to the server couldn’t be made.";
constexpr const char* connectionLost = "The network connection was lost.";
constexpr const char* unreadable = "The server’s response couldn’t be read.";
constexpr const char* badAddress = "The address isn’t valid.";
constexpr const char* otherFailure = "The request couldn’t be completed.";

constexpr std::pair<CURLcode, const char*> sentences[] = {
    {CURLE_COULDNT_CONNECT, couldNotConnect},
    {CURLE_OPERATION_TIMEDOUT, timedOut},
    {CURLE_COULDNT_RESOLVE_HOST, hostNotFound},
    {CURLE_COULDNT_RESOLVE_PROXY, proxyNotFound},
    {CURLE_PROXY, proxyFailed},
    {CURLE_TOO_MANY_REDIRECTS, tooManyRedirects},
    {CURLE_SSL_CONNECT_ERROR, insecure},
    {CURLE_PEER_FAILED_VERIFICATION, insecure},
    {CURLE_SSL_CERTPROBLEM, insecure},
    {CURLE_SSL_CIPHER, insecure},
    {CURLE_SSL_CACERT_BADFILE, insecure},
    {CURLE_SSL_CRL_BADFILE, insecure},
    {CURLE_SSL_ISSUER_ERROR, insecure},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, insecure},
    {CURLE_SSL_INVALIDCERTSTATUS, insecure},
    {CURLE_SSL_ENGINE_NOTFOUND, insecure},
    {CURLE_SSL_ENGINE_SETFAILED, insecure},
    {CURLE_SSL_ENGINE_INITFAILED, insecure},
    {CURLE_SSL_CLIENTCERT, insecure},
    {CURLE_USE_SSL_FAILED, insecure},
    {CURLE_SEND_ERROR, connectionLost},
    {CURLE_RECV_ERROR, connectionLost},
    {CURLE_GOT_NOTHING, connectionLost},
    {CURLE_PARTIAL_FILE, connectionLost},
    {CURLE_HTTP2_STREAM, connectionLost},
    {CURLE_WEIRD_SERVER_REPLY, unreadable},
    {CURLE_BAD_CONTENT_ENCODING, unreadable},
    {CURLE_HTTP2, unreadable},
    {CURLE_URL_MALFORMAT, badAddress},
};

// `osError` is the system's error number of the failed connection, if any: a machine without a
// network fails to connect anywhere, and that is worth saying.
const char* sentence(CURLcode code, long osError) {
    if (code == CURLE_COULDNT_CONNECT && (osError == ENETUNREACH || osError == ENETDOWN))
        return offline;
    for (const auto& [known, words] : sentences)
        if (known == code)
            return words;
    return otherFailure;
}

[[noreturn]] void refuseScheme(const std::string& scheme) {
    throw Error(Error::Reason::unsupportedScheme,
                "Only http and https addresses can be fetched, not “" + scheme + "”.");
}

} // namespace

namespace {

// One transfer: a GET, or a POST of `postBody`. A positive `totalSeconds` also bounds the whole
// exchange, however steadily data arrives.
// `guard`, when given, refuses addresses on the user's own network.
Response perform(const Url& url, const Headers& headers, const std::string* postBody,
                 double timeoutSeconds, double totalSeconds, std::size_t bodyLimit,
                 LocalNetworkGuard* guard = nullptr) {
    if (!url.isWebAddress())
        refuseScheme(url.scheme());
    initialise();
    std::unique_ptr<CURL, EasyCleanup> curl(curl_easy_init());
    if (!curl)
        throw Error(Error::Reason::transfer, otherFailure, curl_easy_strerror(CURLE_FAILED_INIT));

    std::unique_ptr<curl_slist, ListCleanup> headerList;
    for (const auto& [name, value] : headers) {
        const std::string line = name + ": " + value;
        curl_slist* extended = curl_slist_append(headerList.get(), line.c_str());
        if (!extended)
            throw Error(Error::Reason::transfer, otherFailure,
                        curl_easy_strerror(CURLE_OUT_OF_MEMORY));
        // The list keeps its head when appended to; ownership passes to the returned pointer.
        static_cast<void>(headerList.release());
        headerList.reset(extended);
    }

    Transfer transfer;
    transfer.maximumBodySize = bodyLimit;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Whole seconds are the finest unit of the low-speed check.
    const long stallSeconds = std::max(1L, static_cast<long>(std::ceil(timeoutSeconds)));
    const long connectMilliseconds = std::max(1L, std::lround(timeoutSeconds * 1000));

    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.absoluteString().c_str());
    if (postBody) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, postBody->data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(postBody->size()));
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    if (totalSeconds > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                         std::max(1L, std::lround(totalSeconds * 1000)));
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, maximumRedirects);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    // Compressed bodies are welcome; the size bound applies to the decoded bytes.
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, connectMilliseconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkCancellation);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    if (guard) {
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, openSocket);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, guard);
        // Through a proxy the connection would be the proxy's, and the proxy would reach the
        // server: the address judged must be the server's own.
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
    }

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        if (transfer.tooLarge)
            throw Error(Error::Reason::tooLarge,
                        "The response is larger than " +
                            (bodyLimit % (1024 * 1024) == 0
                                 ? std::to_string(bodyLimit / (1024 * 1024)) + " MB."
                                 : std::to_string(bodyLimit) + " bytes."));
        if (transfer.cancelled)
            throw Error(Error::Reason::cancelled, "The transfer was cancelled.");
        if (code == CURLE_UNSUPPORTED_PROTOCOL) {
            // The address given was http or https, so a redirect led elsewhere.
            char* target = nullptr;
            curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &target);
            refuseScheme(target ? schemeOf(target) : std::string());
        }
        if (guard && !guard->refused.empty() && code == CURLE_COULDNT_CONNECT)
            // Every address left to try was refused. libcurl's own text would blame the server.
            throw Error(Error::Reason::localNetwork,
                        NetworkAddress::refusal(guard->refused.front()));
        long osError = 0;
        curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osError);
        throw Error(
            code == CURLE_OPERATION_TIMEDOUT ? Error::Reason::timedOut : Error::Reason::transfer,
            sentence(code, osError), errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    }

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
    std::optional<Url> finalURL = effective ? Url::parse(effective) : std::nullopt;
    char* contentType = nullptr;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
    return Response{status, finalURL ? *finalURL : url, std::move(transfer.body),
                    contentType ? std::optional<std::string>(contentType) : std::nullopt};
}

} // namespace

Response get(const Url& url, const Headers& headers, double timeoutSeconds, double totalSeconds) {
    GetOptions options;
    options.totalSeconds = totalSeconds;
    return get(url, headers, timeoutSeconds, options);
}

Response get(const Url& url, const Headers& headers, double timeoutSeconds,
             const GetOptions& options) {
    if (!options.refuseLocalNetwork)
        return perform(url, headers, nullptr, timeoutSeconds, options.totalSeconds,
                       maximumBodySize);
    LocalNetworkGuard guard{options.localNetworkRule, {}};
    return perform(url, headers, nullptr, timeoutSeconds, options.totalSeconds, maximumBodySize,
                   &guard);
}

Response post(const Url& url, const Headers& headers, const std::string& body,
              double timeoutSeconds, std::size_t bodyLimit) {
    return perform(url, headers, &body, timeoutSeconds, timeoutSeconds, bodyLimit);
}

} // namespace Http

} // namespace cuvo::platform
