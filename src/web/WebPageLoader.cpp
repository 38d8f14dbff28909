#include "cuvo/web/WebPageLoader.h"

#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/ChromiumBrowser.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/NetworkAddress.h"

#include <algorithm>

namespace cuvo::web {

namespace WebPageLoader {

namespace {

using Clock = std::chrono::steady_clock;

// A snapshot asked for near the deadline may still be answered this long after it; a page
// whose scripts never yield is given up then.
constexpr auto evaluationGrace = std::chrono::seconds(2);

// A document that came with this status or a higher one is the site's error page.
constexpr int firstErrorStatus = 400;

// The types of documents that are pages to read: a browser also shows pictures, text and PDFs.
constexpr std::string_view pageTypes[] = {"text/html", "application/xhtml+xml"};

platform::Url pageAddress(const platform::ChromiumBrowser& browser,
                          const platform::Url& requested) {
    if (const auto current = browser.currentUrl())
        if (auto parsed = platform::Url::parse(*current))
            return *parsed;
    return requested;
}

bool hasFailed(const platform::ChromiumBrowser& browser) {
    const auto status = browser.documentStatus();
    return (status && *status >= firstErrorStatus) || browser.navigationError() ||
           browser.refusedAddress();
}

// A refusal goes first: the page is blank then, whatever its status was. Then the document's
// status: Chromium may also fail the navigation of an error page.
void throwIfFailed(const platform::ChromiumBrowser& browser) {
    if (const auto address = browser.refusedAddress())
        throw LocalNetworkRefused(platform::NetworkAddress::refusal(*address));
    if (const auto status = browser.documentStatus(); status && *status >= firstErrorStatus)
        throw model::RecipeImportError::badResponse(*status);
    if (const auto error = browser.navigationError())
        throw PageNotShown(error->empty() ? "The page could not be loaded."
                                          : "The page could not be loaded (" + *error + ").");
}

} // namespace

RenderedPage html(const platform::Url& url, Clock::duration timeout,
                  const platform::ChromiumBrowserOptions& browserOptions) {
    if (!url.isWebAddress())
        throw PageNotShown("Only http and https pages are loaded, not “" + url.scheme() + "”.");
    platform::ChromiumBrowser browser(browserOptions);
    browser.navigate(url.absoluteString());

    const auto deadline = Clock::now() + timeout;
    const auto failed = [&browser] { return hasFailed(browser); };
    std::string lastSnapshot;
    while (Clock::now() < deadline) {
        browser.waitUntil(std::min(deadline, Clock::now() + pollInterval), failed);
        throwIfFailed(browser);
        if (browser.isLoading())
            continue;
        const auto result = browser.evaluate(std::string(snapshotScript),
                                             std::max(deadline, Clock::now()) + evaluationGrace);
        // A response from the user's own network that came while the snapshot was taken
        // refuses the page: what the snapshot holds may come from there.
        if (const auto address = browser.refusedAddress())
            throw LocalNetworkRefused(platform::NetworkAddress::refusal(*address));
        const platform::JsonArray* values = result ? result->asArray() : nullptr;
        if (!values || values->size() != 3)
            continue;
        const std::string* document = (*values)[0].asString();
        const std::string* type = (*values)[2].asString();
        if (!document || !type)
            continue;
        if (std::ranges::find(pageTypes, *type) == std::ranges::end(pageTypes))
            throw PageNotShown("The address shows no web page (" + *type + ").");
        if (const bool* hasJsonLd = (*values)[1].asBool(); hasJsonLd && *hasJsonLd) {
            browser.stopLoading();
            return {*document, pageAddress(browser, url)};
        }
        lastSnapshot = *document;
    }
    browser.stopLoading();
    if (lastSnapshot.empty())
        throw RequestTimedOut();
    return {lastSnapshot, pageAddress(browser, url)};
}

} // namespace WebPageLoader

} // namespace cuvo::web
