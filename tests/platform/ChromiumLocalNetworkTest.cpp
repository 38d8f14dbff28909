// Headless Chromium refusing the user's own network: loopback servers stand for the Internet and
// for the user's network, told apart by a rule that takes 127.0.0.1 for a public address.

#include "cuvo/platform/ChromiumBrowser.h"
#include "cuvo/platform/NetworkAddress.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

using namespace cuvo;

using namespace std::chrono_literals;
using namespace testing_support;
using Clock = platform::ChromiumBrowser::Clock;

namespace {

bool localBut127001(const sockaddr& address) {
    return platform::NetworkAddress::text(address) != "127.0.0.1" &&
           platform::NetworkAddress::isLocalNetwork(address);
}

platform::ChromiumBrowser::Options refusing(platform::NetworkAddress::Rule rule = {}) {
    platform::ChromiumBrowser::Options options;
    options.refuseLocalNetwork = true;
    options.localNetworkRule = std::move(rule);
    return options;
}

// Waits (bounded) until the page has finished loading or its navigation has failed.
void settle(platform::ChromiumBrowser& browser, Clock::duration limit = 15s) {
    browser.waitUntil(Clock::now() + limit, [&browser] {
        return !browser.isLoading() || browser.navigationError() || browser.refusedAddress();
    });
}

// Waits (bounded) until the page's navigation has failed.
void awaitFailure(platform::ChromiumBrowser& browser, Clock::duration limit = 15s) {
    browser.waitUntil(Clock::now() + limit,
                      [&browser] { return browser.navigationError() && browser.refusedAddress(); });
}

std::string evaluated(platform::ChromiumBrowser& browser, const std::string& script) {
    const auto value = browser.evaluate(script, Clock::now() + 10s);
    const std::string* text = value ? value->asString() : nullptr;
    return text ? *text : "(nothing)";
}

// A page whose image, frame and fetch reach into `inside`; the fetch's outcome lands in the
// document's title.
std::string pageReaching(const LoopbackServer& inside) {
    return "<title>waiting</title><img src=\"" + inside.url("/photo.png") + "\"><iframe src=\"" +
           inside.url("/frame") + "\"></iframe><script>fetch('" + inside.url("/data") +
           "').then(() => document.title = 'fetched', () => document.title = 'refused');"
           "</script>";
}

// Waits (bounded) until the title is no longer "waiting".
std::string settledTitle(platform::ChromiumBrowser& browser) {
    std::string title;
    browser.waitUntil(Clock::now() + 10s, [&] {
        title = evaluated(browser, "document.title");
        return title != "waiting";
    });
    return title;
}

} // namespace

TEST(ChromiumLocalNetwork, RefusesTheRequestedPageBeforeAnyRequestIsSent) {
    LoopbackServer server;
    server.on("/page", HttpReply::html("<title>Router</title>"));
    platform::ChromiumBrowser browser(refusing());
    for (const std::string& url :
         {server.url("/page"), "http://127.1:" + std::to_string(server.port()) + "/page",
          "http://localhost:" + std::to_string(server.port()) + "/page"}) {
        SCOPED_TRACE(url);
        browser.navigate(url);
        awaitFailure(browser);
        ASSERT_TRUE(browser.refusedAddress());
        EXPECT_EQ(*browser.refusedAddress(), "127.0.0.1");
        EXPECT_TRUE(browser.navigationError());
        EXPECT_FALSE(browser.currentUrl());
        // The page keeps a blank document, not Chromium's error page.
        EXPECT_EQ(evaluated(browser, "document.title"), "");
    }
    EXPECT_TRUE(server.requests().empty()) << "a refused page was asked for";
}

TEST(ChromiumLocalNetwork, RefusesARedirectOfTheMainFrame) {
    LoopbackServer site;
    LoopbackServer inside("127.0.0.2");
    inside.on("/router", HttpReply::html("<title>Router</title>"));
    site.on("/to-router", HttpReply::redirect(inside.url("/router")));
    platform::ChromiumBrowser browser(refusing(localBut127001));
    browser.navigate(site.url("/to-router"));
    awaitFailure(browser);
    EXPECT_EQ(browser.refusedAddress(), "127.0.0.2");
    EXPECT_EQ(site.requests("/to-router").size(), 1u);
    EXPECT_TRUE(inside.requests().empty());
}

TEST(ChromiumLocalNetwork, SubresourcesOnTheUsersNetworkSimplyFail) {
    LoopbackServer site;
    LoopbackServer inside("127.0.0.2");
    inside.on("/data", HttpReply::html("secret"));
    inside.on("/frame", HttpReply::html("<title>Router</title>"));
    inside.on("/photo.png", HttpReply::bytes("x", "image/png"));
    site.on("/page", HttpReply::html(pageReaching(inside)));

    platform::ChromiumBrowser browser(refusing(localBut127001));
    browser.navigate(site.url("/page"));
    settle(browser);
    EXPECT_EQ(settledTitle(browser), "refused");
    EXPECT_FALSE(browser.refusedAddress()) << "the page itself is public";
    EXPECT_FALSE(browser.navigationError());
    EXPECT_EQ(browser.currentUrl(), site.url("/page"));
    EXPECT_TRUE(inside.requests().empty()) << "a subresource reached the user's network";
}

TEST(ChromiumLocalNetwork, ByDefaultThePageReachesEverything) {
    LoopbackServer site;
    LoopbackServer inside("127.0.0.2");
    inside.on("/data", HttpReply::html("secret"));
    inside.on("/frame", HttpReply::html("<title>Router</title>"));
    inside.on("/photo.png", HttpReply::bytes("x", "image/png"));
    site.on("/page", HttpReply::html(pageReaching(inside)));

    platform::ChromiumBrowser browser;
    browser.navigate(site.url("/page"));
    settle(browser);
    // The fetch goes out (its answer, without CORS headers, is not the page's to read).
    settledTitle(browser);
    browser.waitUntil(Clock::now() + 10s, [&] { return inside.requests().size() >= 3; });
    EXPECT_EQ(inside.requests("/data").size(), 1u);
    EXPECT_EQ(inside.requests("/frame").size(), 1u);
    EXPECT_EQ(inside.requests("/photo.png").size(), 1u);
    EXPECT_FALSE(browser.refusedAddress());
}

TEST(ChromiumLocalNetwork, RefusesANavigationThatAScriptStarts) {
    LoopbackServer site;
    LoopbackServer inside("127.0.0.2");
    inside.on("/router", HttpReply::html("<title>Router</title>"));
    site.on("/page", HttpReply::html("<title>Soup</title><script>setTimeout(() => location = '" +
                                     inside.url("/router") + "', 200);</script>"));
    platform::ChromiumBrowser browser(refusing(localBut127001));
    browser.navigate(site.url("/page"));
    awaitFailure(browser);
    EXPECT_EQ(browser.refusedAddress(), "127.0.0.2");
    EXPECT_FALSE(browser.currentUrl());
    EXPECT_EQ(evaluated(browser, "document.title"), "");
    EXPECT_TRUE(inside.requests().empty());
}

TEST(ChromiumLocalNetwork, AResponseFromTheUsersNetworkFailsThePage) {
    // The name answered a public address to the check and a local one to the browser (DNS
    // rebinding): the rule stands in for the two answers, public when first asked, local after.
    LoopbackServer inside("127.0.0.2");
    inside.on("/page", HttpReply::html("<title>Router</title>"));
    int asked = 0;
    const auto rebinding = [&asked](const sockaddr& address) {
        if (platform::NetworkAddress::text(address) != "127.0.0.2")
            return platform::NetworkAddress::isLocalNetwork(address);
        return ++asked > 1;
    };
    platform::ChromiumBrowser browser(refusing(rebinding));
    browser.navigate(inside.url("/page"));
    awaitFailure(browser);
    EXPECT_EQ(inside.requests("/page").size(), 1u) << "the check before the request let it go";
    EXPECT_EQ(browser.refusedAddress(), "127.0.0.2");
    EXPECT_FALSE(browser.currentUrl());
    EXPECT_EQ(evaluated(browser, "document.title"), "");
}

TEST(ChromiumLocalNetwork, AHostWithoutAddressIsNotLetThrough) {
    platform::ChromiumBrowser browser(refusing());
    browser.navigate("http://no-such-host.invalid/");
    browser.waitUntil(Clock::now() + 15s, [&browser] { return !!browser.navigationError(); });
    ASSERT_TRUE(browser.navigationError());
    EXPECT_EQ(*browser.navigationError(), "net::ERR_NAME_NOT_RESOLVED");
    EXPECT_FALSE(browser.refusedAddress());
}

TEST(ChromiumLocalNetwork, AnotherNavigationStartsAfresh) {
    LoopbackServer site;
    site.on("/page", HttpReply::html("<title>Soup</title>"));
    LoopbackServer inside("127.0.0.2");
    platform::ChromiumBrowser browser(refusing(localBut127001));
    browser.navigate(inside.url("/router"));
    awaitFailure(browser);
    EXPECT_EQ(browser.refusedAddress(), "127.0.0.2");
    browser.navigate(site.url("/page"));
    settle(browser);
    EXPECT_FALSE(browser.refusedAddress());
    EXPECT_FALSE(browser.navigationError());
    EXPECT_EQ(evaluated(browser, "document.title"), "Soup");
}
