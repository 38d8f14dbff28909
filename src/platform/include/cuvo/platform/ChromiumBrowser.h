#pragma once

// A private headless Chromium with one page, driven over the DevTools protocol on a pipe.
//
// Each instance is one browser process in a process group of its own, with a fresh temporary
// profile and one new incognito browser context holding one page of 1024 × 768. The browser
// always runs in its own sandbox: when this process is root, as an unprivileged user instead
// (Chromium's sandbox refuses root). It keeps its temporary files, and what it would write to a
// home folder, inside the profile. The destructor ends the whole process group (also when the
// browser hangs or has crashed), reaps it and removes the profile, whatever happened before;
// the profiles of runs that were killed are removed by a later start. Every wait is bounded by a
// deadline and ends early with Cancellation::Cancelled when the calling thread's cancellation flag
// is set.
//
// A navigation that fails leaves the page with a blank document, as an off-screen view that
// keeps its previous, empty document would: Chromium's own error page is never shown to
// callers, who learn of the failure from navigationError().
//
// With `refuseLocalNetwork`, no request of the page reaches an address on the user's own network
// (NetworkAddress): every request the browser makes is held until its host has been looked up,
// and failed when an address of it is local; a response that came from a local address all the
// same (the name answered differently when the browser looked it up itself) fails the page.

#include "cuvo/platform/Json.h"
#include "cuvo/platform/NetworkAddress.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace cuvo::platform {

// The browser could not be started, quit, or broke the protocol. what() says which.
class BrowserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// This process runs as root and the browser cannot run as an unprivileged user (there is no
// such user, or the browser cannot take it on): no browser is started, as it would have to run
// without its sandbox.
class NoUnprivilegedBrowser : public BrowserError {
public:
    NoUnprivilegedBrowser() : BrowserError("Pages are not rendered when Cuvo runs as root.") {}
};

struct ChromiumBrowserOptions {
    // Empty: Debian's browser binary itself when it is there (its launcher script only adds
    // desktop defaults and costs start-up time), else the launcher /usr/bin/chromium.
    std::string executable;
    int width = 1024;
    int height = 768;
    // How long the browser may take to start and open its page (long: a busy machine is slow
    // to start a browser).
    std::chrono::steady_clock::duration startLimit = std::chrono::seconds(30);
    // Refuses every request to an address on the user's own network (NetworkAddress::
    // isLocalNetwork), for everything the page loads: its document, the redirects, subresources,
    // frames, workers' requests and navigations that scripts start. A request waits until its
    // host has been looked up (at most `hostLookupLimit`): it fails (net::ERR_ADDRESS_UNREACHABLE)
    // when any of the host's addresses is local, and also (net::ERR_NAME_NOT_RESOLVED) when the
    // host has no address or no answer came in time. A response that came from a local address
    // all the same fails the page. The main frame's refusal is told by refusedAddress(). The
    // browser uses no proxy then, so that the address judged is the server's own. Not covered:
    // WebSocket and WebRTC connections, which the browser does not hand over for judging.
    bool refuseLocalNetwork = false;
    // Which addresses count as the user's own network when they are refused; empty:
    // NetworkAddress::isLocalNetwork. It is asked on the browser's protocol thread. Tests only.
    NetworkAddress::Rule localNetworkRule;
    // How long a request waits for its host to be looked up before it fails.
    std::chrono::steady_clock::duration hostLookupLimit = std::chrono::seconds(5);
    // The user the browser runs as when this process is root.
    std::string unprivilegedUser = "nobody";
};

class ChromiumBrowser {
public:
    using Clock = std::chrono::steady_clock;
    using Options = ChromiumBrowserOptions;

    // Starts the browser and opens a blank page. Throws NoUnprivilegedBrowser when this process
    // is root and the browser cannot run as the unprivileged user, BrowserError when Chromium
    // cannot be started or does not answer within the start limit.
    explicit ChromiumBrowser(Options options = {});
    ~ChromiumBrowser();
    ChromiumBrowser(const ChromiumBrowser&) = delete;
    ChromiumBrowser& operator=(const ChromiumBrowser&) = delete;

    // Starts loading `url` in the page and returns (after a failed navigation, once the blank
    // document is back).
    void navigate(const std::string& url);

    // Whether the main frame's navigation has not finished yet.
    bool isLoading() const;

    // The address of the document that the main frame shows; nothing before a page has been
    // shown or after a navigation failed.
    std::optional<std::string> currentUrl() const;

    // Why the main frame's navigation failed, in Chromium's words ("net::ERR_NAME_NOT_RESOLVED";
    // "net::ERR_ABORTED" for a download); empty when it gave none. Nothing while it has not
    // failed.
    std::optional<std::string> navigationError() const;

    // With `refuseLocalNetwork`: the address on the user's own network that the main frame's
    // navigation was refused at ("192.168.77.1", as NetworkAddress::text gives it), the requested
    // page's, a redirect's, or one that a script navigated to, or the local address that a
    // response of the page came from; the page has failed then (navigationError() gives
    // Chromium's words). Nothing while nothing was refused since the last navigate().
    std::optional<std::string> refusedAddress() const;

    // The HTTP status that the main frame's document came with (the last response of its
    // redirects; a document that a script navigated to replaces it). Nothing before its response
    // has arrived.
    std::optional<int> documentStatus() const;

    // Evaluates `script` in the page and gives its value (returned by value). Nothing when the
    // script throws, its value cannot be returned by value, or no answer came by `deadline`.
    std::optional<JsonValue> evaluate(const std::string& script, Clock::time_point deadline);

    // Stops loading the page (without waiting for the browser to confirm).
    void stopLoading();

    // Lets the browser work until `until`, keeping track of the page's state meanwhile.
    // Throws BrowserError when the browser quits.
    void waitUntil(Clock::time_point until);
    // The same, ending as soon as `done` holds (it is asked after each batch of messages);
    // whether it held.
    bool waitUntil(Clock::time_point until, const std::function<bool()>& done);

    // The browser's process group and its profile folder (gone after destruction).
    int processGroup() const;
    std::filesystem::path profileDirectory() const;

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

} // namespace cuvo::platform
