#include "cuvo/web/WebPageLoader.h"

#include "cuvo/platform/ChromiumBrowser.h"
#include "cuvo/platform/Json.h"

#include <algorithm>

namespace cuvo::web {

namespace WebPageLoader {

namespace {

using Clock = std::chrono::steady_clock;

// A snapshot asked for near the deadline may still be answered this long after it; a page
// whose scripts never yield is given up then.
constexpr auto evaluationGrace = std::chrono::seconds(2);

platform::Url pageAddress(const platform::ChromiumBrowser& browser,
                          const platform::Url& requested) {
    if (const auto current = browser.currentUrl())
        if (auto parsed = platform::Url::parse(*current))
            return *parsed;
    return requested;
}

} // namespace

RenderedPage html(const platform::Url& url, Clock::duration timeout) {
    static_assert(snapshotScript.size() == 100);
    platform::ChromiumBrowser browser;
    browser.navigate(url.absoluteString());

    const auto deadline = Clock::now() + timeout;
    std::string lastSnapshot;
    while (Clock::now() < deadline) {
        browser.waitUntil(Clock::now() + pollInterval);
        if (browser.isLoading())
            continue;
        const auto result = browser.evaluate(std::string(snapshotScript),
                                             std::max(deadline, Clock::now()) + evaluationGrace);
        const platform::JsonArray* values = result ? result->asArray() : nullptr;
        const std::string* document =
            values && !values->empty() ? values->front().asString() : nullptr;
        if (!document)
            continue;
        if (const bool* hasJsonLd = values->back().asBool(); hasJsonLd && *hasJsonLd) {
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
