#pragma once

// Loads a page in an off-screen browser, lets its scripts run, and hands back the document as
// the scripts left it, with the address that the page ended at. It returns as soon as the
// document holds a JSON-LD block; otherwise it keeps taking snapshots until its deadline and
// returns the last one. A page that cannot be shown (the browser's navigation failed, the site
// answered with an HTTP error, what came is no HTML document) ends the call at once. Runs on the
// calling thread (the import's worker thread); a set cancellation flag
// (platform/Cancellation.h) ends it at the next wait.

#include "cuvo/platform/ChromiumBrowser.h"
#include "cuvo/platform/NetworkAddress.h"
#include "cuvo/platform/Url.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cuvo::web {

// The page loader's deadline passed before any snapshot of the page was taken.
class RequestTimedOut : public std::runtime_error {
public:
    RequestTimedOut() : std::runtime_error("The request timed out.") {}
};

// The address gave no page to read: what() says why.
class PageNotShown : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The page, a redirect or a navigation that its scripts started would have reached an address on
// the user's own network, which the loader was told to refuse. what() is
// platform::NetworkAddress::refusal: "Cuvo doesn't import from addresses on your own network
// (192.168.77.1)."
class LocalNetworkRefused : public PageNotShown {
public:
    using PageNotShown::PageNotShown;
};

namespace WebPageLoader {

struct RenderedPage {
    std::string html;  // the serialised document
    platform::Url url; // the page's address after redirects; the requested one when it has none
};

// Yields the serialised document, whether a JSON-LD script element exists, and the document's
// type.
inline constexpr std::string_view snapshotScript =
    R"js([document.documentElement.outerHTML, !!document.querySelector('script[type="application/ld+json"]'), document.contentType])js";

// Snapshots are taken this often once the page has finished loading.
inline constexpr std::chrono::milliseconds pollInterval{500};

// Loads `url` (http or https) in a browser started with `browserOptions` and polls it until
// `timeout` has passed since loading began. Throws RecipeImportError::badResponse when the page's
// document came with an HTTP error status; PageNotShown for another scheme (before any browser
// starts), a failed navigation (refused, unknown host, TLS, too many redirects, a download) or a
// document that is not HTML (a picture, a PDF); LocalNetworkRefused when `browserOptions` refuse
// the user's own network and the page reached for it; RequestTimedOut when no snapshot was taken
// by the deadline; BrowserError when the browser cannot be started or quits
// (platform::NoUnprivilegedBrowser when this process is root and the browser cannot run as another
// user); Cancellation::Cancelled when the import is cancelled.
RenderedPage html(const platform::Url& url, std::chrono::steady_clock::duration timeout,
                  const platform::ChromiumBrowserOptions& browserOptions = {});

} // namespace WebPageLoader

} // namespace cuvo::web
