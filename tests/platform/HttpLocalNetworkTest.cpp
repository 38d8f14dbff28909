#include "cuvo/platform/Http.h"
#include "cuvo/platform/NetworkAddress.h"
#include "support/LoopbackServer.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>

using namespace cuvo;

using namespace testing_support;

namespace {

constexpr double timeout = 5;

platform::Url address(const std::string& text) {
    auto url = platform::Url::parse(text);
    EXPECT_TRUE(url) << text;
    return *url;
}

platform::Http::GetOptions refusing(platform::NetworkAddress::Rule rule = {}) {
    platform::Http::GetOptions options;
    options.refuseLocalNetwork = true;
    options.localNetworkRule = std::move(rule);
    return options;
}

// Loopback servers stand for the Internet in these tests: this rule takes 127.0.0.1 for a public
// address and judges every other address as the product does.
bool localBut127001(const sockaddr& address) {
    return platform::NetworkAddress::text(address) != "127.0.0.1" &&
           platform::NetworkAddress::isLocalNetwork(address);
}

// The refusal's message; nothing when the GET was not refused for the user's own network.
std::optional<std::string> refusal(const std::string& url,
                                   const platform::Http::GetOptions& options) {
    try {
        platform::Http::get(address(url), {}, timeout, options);
        ADD_FAILURE() << "fetched " << url;
    } catch (const platform::Http::Error& error) {
        EXPECT_EQ(error.reason(), platform::Http::Error::Reason::localNetwork)
            << url << ": " << error.what() << " (" << error.detail() << ")";
        if (error.reason() == platform::Http::Error::Reason::localNetwork)
            return error.what();
    }
    return std::nullopt;
}

// Sets an environment variable for the scope (nothing: unsets it), then puts it back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(HttpLocalNetwork, RefusesLoopbackHoweverTheHostIsWrittenBeforeConnecting) {
    LoopbackServer server;
    server.on("/page", HttpReply::html("<title>Home server</title>"));
    const std::string port = std::to_string(server.port());
    const struct {
        std::string url;
        const char* refused;
    } cases[] = {
        {server.url("/page"), "127.0.0.1"},
        {"http://2130706433:" + port + "/page", "127.0.0.1"},
        {"http://127.1:" + port + "/page", "127.0.0.1"},
        {"http://0x7f.1:" + port + "/page", "127.0.0.1"},
        {"http://[::ffff:127.0.0.1]:" + port + "/page", "::ffff:127.0.0.1"},
        {"http://[::1]:" + port + "/page", "::1"},
        {"http://0.0.0.0:" + port + "/page", "0.0.0.0"},
        {"https://127.0.0.1:" + port + "/page", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(refusal(c.url, refusing()),
                  "Cuvo doesn't import from addresses on your own network (" +
                      std::string(c.refused) + ").");
    }
    EXPECT_TRUE(server.requests().empty()) << "a refused GET reached the server";
}

TEST(HttpLocalNetwork, ByDefaultLoopbackIsFetchedHoweverWritten) {
    LoopbackServer server;
    server.on("/page", HttpReply::html("<title>Home server</title>"));
    const std::string port = std::to_string(server.port());
    for (const std::string& url :
         {server.url("/page"), "http://2130706433:" + port + "/page",
          "http://127.1:" + port + "/page", "http://localhost:" + port + "/page"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(platform::Http::get(address(url), {}, timeout).body,
                  "<title>Home server</title>");
        EXPECT_EQ(platform::Http::get(address(url), {}, timeout, platform::Http::GetOptions{}).body,
                  "<title>Home server</title>");
    }
}

TEST(HttpLocalNetwork, AHostWhoseEveryAddressIsRefusedFailsWithTheRefusal) {
    // libcurl gives "localhost" both loopback addresses and tries one after the other.
    LoopbackServer server;
    server.on("/page", HttpReply::html("<title>Home server</title>"));
    const auto message =
        refusal("http://localhost:" + std::to_string(server.port()) + "/page", refusing());
    ASSERT_TRUE(message);
    EXPECT_TRUE(*message == platform::NetworkAddress::refusal("127.0.0.1") ||
                *message == platform::NetworkAddress::refusal("::1"))
        << *message;
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpLocalNetwork, ARefusedAddressIsPassedOverForAnotherOfTheHost) {
    // ::1 is refused, 127.0.0.1 (public in this test) is connected to.
    LoopbackServer server;
    server.on("/page", HttpReply::html("<title>Soup</title>"));
    const platform::Http::Response response =
        platform::Http::get(address("http://localhost:" + std::to_string(server.port()) + "/page"),
                            {}, timeout, refusing(localBut127001));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "<title>Soup</title>");
}

TEST(HttpLocalNetwork, EveryHopOfTheRedirectsIsJudged) {
    LoopbackServer site; // 127.0.0.1: public in this test
    LoopbackServer inside("127.0.0.2");
    inside.on("/router", HttpReply::html("<title>Router</title>"));
    site.on("/recipe", HttpReply::html("<title>Soup</title>"));
    site.on("/to-recipe", HttpReply::redirect("/recipe"));
    site.on("/to-router", HttpReply::redirect(inside.url("/router")));
    site.on("/to-router-numeric",
            HttpReply::redirect("http://2130706434:" + std::to_string(inside.port()) + "/router"));
    site.on("/to-ipv6-loopback",
            HttpReply::redirect("http://[::1]:" + std::to_string(site.port()) + "/recipe"));
    site.on("/twice", HttpReply::redirect("/to-router", 301));

    // Allowed hops are followed.
    EXPECT_EQ(
        platform::Http::get(site.address("/to-recipe"), {}, timeout, refusing(localBut127001)).body,
        "<title>Soup</title>");
    // A hop to the user's own network is refused, however far down the redirects.
    for (const char* path : {"/to-router", "/to-router-numeric", "/twice"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(refusal(site.url(path), refusing(localBut127001)),
                  platform::NetworkAddress::refusal("127.0.0.2"));
    }
    EXPECT_EQ(refusal(site.url("/to-ipv6-loopback"), refusing(localBut127001)),
              platform::NetworkAddress::refusal("::1"));
    EXPECT_TRUE(inside.requests().empty()) << "a refused hop reached the server";

    // Allowed, the same redirect arrives.
    EXPECT_EQ(platform::Http::get(site.address("/to-router"), {}, timeout).body,
              "<title>Router</title>");
}

TEST(HttpLocalNetwork, RefusingGoesWithoutTheEnvironmentsProxy) {
    // A proxy would be what the transfer connects to, and the proxy would reach the server: the
    // address judged must be the server's own.
    LoopbackServer proxy; // 127.0.0.1
    LoopbackServer site("127.0.0.2");
    site.on("/page", HttpReply::html("<title>From the site</title>"));
    const ScopedVariable httpProxy("http_proxy", proxy.url("").c_str());
    const ScopedVariable allProxy("ALL_PROXY", proxy.url("").c_str());
    const ScopedVariable noProxy("no_proxy", nullptr);
    const ScopedVariable noProxyUpper("NO_PROXY", nullptr);

    // Without refusing, the environment's proxy is used, as always.
    platform::Http::get(site.address("/page"), {}, timeout);
    EXPECT_EQ(proxy.requests().size(), 1u);
    EXPECT_TRUE(site.requests().empty());
    // Refusing, the site is connected to directly (127.0.0.2 is public in this test)…
    const auto publicSite = [](const sockaddr& address) {
        return platform::NetworkAddress::text(address) != "127.0.0.2";
    };
    EXPECT_EQ(platform::Http::get(site.address("/page"), {}, timeout, refusing(publicSite)).body,
              "<title>From the site</title>");
    EXPECT_EQ(proxy.requests().size(), 1u);
    // … and refused by its own address, not the proxy's.
    EXPECT_EQ(refusal(site.url("/page"), refusing()),
              platform::NetworkAddress::refusal("127.0.0.2"));
}
