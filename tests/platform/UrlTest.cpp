#include "cuvo/platform/Url.h"

#include <gtest/gtest.h>

using namespace cuvo;

TEST(Url, ParsesAbsoluteAddresses) {
    struct Case {
        const char* text;
        const char* expected; // nullptr: not an absolute URL
    };
    const Case cases[] = {
        {"https://example.com/recipes/soup?x=1#top", "https://example.com/recipes/soup?x=1#top"},
        {"http://example.com", "http://example.com"},
        {"cuvo://import?url=x", "cuvo://import?url=x"},
        {"file:///tmp/a.pdf", "file:///tmp/a.pdf"},
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"https://example.com/cr\xC3\xA8me", "https://example.com/cr%C3%A8me"},
        {"https://example.com/100%", "https://example.com/100%25"},
        {"https://example.com/a%20b", "https://example.com/a%20b"},
        {"https://example.com/#a#b", "https://example.com/#a%23b"},
        {"mailto:cook@example.com", "mailto:cook@example.com"},
        {"data:image/png;base64,iVBO", "data:image/png;base64,iVBO"},
        {"about:blank", "about:blank"},
        {"/relative/path", nullptr},
        {"1ab:c", nullptr},
        {"relative", nullptr},
        {"", nullptr},
        {"https://exa mple.com/", nullptr},
        {"http://[::1", nullptr},
    };
    for (const auto& c : cases) {
        auto url = platform::Url::parse(c.text);
        if (c.expected) {
            ASSERT_TRUE(url) << c.text;
            EXPECT_EQ(url->absoluteString(), c.expected);
        } else {
            EXPECT_FALSE(url) << c.text;
        }
    }
}

TEST(Url, ResolvesAgainstABase) {
    const auto base = *platform::Url::parse("https://example.com/recipes/soup/index.html?page=2");
    struct Case {
        const char* reference;
        const char* expected;
    };
    const Case cases[] = {
        {"photo.jpg", "https://example.com/recipes/soup/photo.jpg"},
        {"../img/photo.jpg", "https://example.com/recipes/img/photo.jpg"},
        {"/img/photo.jpg", "https://example.com/img/photo.jpg"},
        {"//cdn.example.net/p.jpg", "https://cdn.example.net/p.jpg"},
        {"https://other.org/x.png", "https://other.org/x.png"},
        {"my photo.jpg", "https://example.com/recipes/soup/my%20photo.jpg"},
        {"?page=3", "https://example.com/recipes/soup/index.html?page=3"},
        {"#method", "https://example.com/recipes/soup/index.html?page=2#method"},
        {"data:image/gif;base64,R0lG", "data:image/gif;base64,R0lG"},
    };
    for (const auto& c : cases) {
        auto url = platform::Url::parse(c.reference, base);
        ASSERT_TRUE(url) << c.reference;
        EXPECT_EQ(url->absoluteString(), c.expected);
    }
    EXPECT_FALSE(platform::Url::parse("", base));
    EXPECT_FALSE(platform::Url::parse("photo.jpg", *platform::Url::parse("about:blank")));
}

TEST(Url, Components) {
    auto url = *platform::Url::parse("HTTPS://Example.com:8080/a?b=c");
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_TRUE(url.isWebAddress());
    EXPECT_EQ(url.host(), "Example.com");
    EXPECT_EQ(url.port(), 8080);
    EXPECT_EQ(platform::Url::parse("https://example.com/")->port(), 443);
    EXPECT_EQ(platform::Url::parse("http://example.com/")->port(), 80);
    EXPECT_EQ(platform::Url::parse("http://[::1]:81/")->host(), "[::1]");
    EXPECT_EQ(platform::Url::parse("http://[::1]:81/")->port(), 81);
    EXPECT_EQ(platform::Url::parse("mailto:cook@example.com")->port(), 0);
    EXPECT_FALSE(platform::Url::parse("file:///tmp/x")->isWebAddress());
    EXPECT_EQ(platform::Url::parse("file:///tmp/x")->host(), "");
    auto mail = *platform::Url::parse("MailTo:cook@example.com?subject=Soup%20tonight&body=a+b#x");
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.host(), "");
    EXPECT_FALSE(mail.isWebAddress());
    const std::vector<std::pair<std::string, std::string>> items = {{"subject", "Soup tonight"},
                                                                    {"body", "a+b"}};
    EXPECT_EQ(mail.queryItems(), items);
}

TEST(Url, QueryValueRoundTripsExactly) {
    const std::string values[] = {
        "https://example.com/recipe?id=12&lang=en#step-2",
        "abc+/def==",
        "a b\xC3\xA9%20%zz;:@!$'()*,/?",
        "",
    };
    for (const auto& value : values) {
        auto url = platform::Url::fromComponents("cuvo", "import", {{"url", value}});
        ASSERT_TRUE(url) << value;
        EXPECT_EQ(url->scheme(), "cuvo");
        EXPECT_EQ(url->host(), "import");
        auto items = url->queryItems();
        ASSERT_EQ(items.size(), 1u) << url->absoluteString();
        EXPECT_EQ(items[0].first, "url");
        EXPECT_EQ(items[0].second, value);
        // The link itself parses again to the same items.
        auto reparsed = platform::Url::parse(url->absoluteString());
        ASSERT_TRUE(reparsed);
        EXPECT_EQ(reparsed->queryItems(), items);
    }
    EXPECT_EQ(
        platform::Url::fromComponents("cuvo", "draft", {{"json", "QUJD+w=="}})->absoluteString(),
        "cuvo://draft?json=QUJD+w%3D%3D");
}

TEST(Url, QueryItemsDecodeLikeAComponentsParser) {
    auto items = platform::Url::parse("https://x.org/?a=1+2&b=%26%3D&c&d=")->queryItems();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "1+2"}, {"b", "&="}, {"c", ""}, {"d", ""}};
    EXPECT_EQ(items, expected);
}

TEST(Url, FileAddressesEscapeEveryByteAPathMayHold) {
    struct Case {
        const char* path;
        const char* url;
    };
    const Case cases[] = {
        {"/home/ana/Recipes/Lemon Tart", "file:///home/ana/Recipes/Lemon%20Tart"},
        {"/r/Crème brûlée (2)", "file:///r/Cr%C3%A8me%20br%C3%BBl%C3%A9e%20%282%29"},
        {"/r/a?b#c%d", "file:///r/a%3Fb%23c%25d"},
    };
    for (const auto& entry : cases) {
        auto url = platform::Url::forFile(entry.path);
        ASSERT_TRUE(url) << entry.path;
        EXPECT_EQ(url->absoluteString(), entry.url);
        EXPECT_EQ(url->scheme(), "file");
    }
    EXPECT_FALSE(platform::Url::forFile("relative/path"));
    EXPECT_FALSE(platform::Url::forFile(""));
}
