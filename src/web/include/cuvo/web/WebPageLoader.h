#pragma once

// Loads a page in an off-screen browser, lets its scripts run, and hands back the document as
// the scripts left it, with the address that the page ended at. It returns as soon as the
// document holds a JSON-LD block; otherwise it keeps taking snapshots until its deadline and
// returns the last one. Runs on the calling thread (the import's worker thread); a set
// cancellation flag (platform/Cancellation.h) ends it at the next wait.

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

namespace WebPageLoader {

struct RenderedPage {
    std::string html;  // the serialised document
    platform::Url url; // the page's address after redirects; the requested one when it has none
};

// Yields the serialised document and whether a JSON-LD script element exists.
inline constexpr std::string_view snapshotScript =
    R"js([document.documentElement.outerHTML, !!document.querySelector('script[type="application/ld+json"]')])js";

// Snapshots are taken this often once the page has finished loading.
inline constexpr std::chrono::milliseconds pollInterval{500};

// Loads `url` and polls it until `timeout` has passed since loading began. Throws
// RequestTimedOut when no snapshot was taken by then; BrowserError when the browser cannot be
// started or quits; Cancellation::Cancelled when the import is cancelled.
RenderedPage html(const platform::Url& url, std::chrono::steady_clock::duration timeout);

} // namespace WebPageLoader

} // namespace cuvo::web
