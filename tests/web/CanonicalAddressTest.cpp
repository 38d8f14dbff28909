#include "cuvo/web/CanonicalAddress.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace cuvo;

TEST(CanonicalAddress, TheCanonicalLinkElseTheOgURLWhenAbsoluteWebAddresses) {
    struct Case {
        const char* name;
        std::string head;
        std::optional<std::string> address;
    } cases[] = {
        {"a canonical link", R"(<link rel="canonical" href="https://example.org/soup">)",
         "https://example.org/soup"},
        {"the link over og:url",
         R"(<meta property="og:url" content="https://og.example/soup">)"
         R"(<link href='https://example.org/soup' rel='canonical'/>)",
         "https://example.org/soup"},
        {"tag and rel in any case, rel among others, entities decoded",
         R"(<LINK Rel="Alternate  CANONICAL" HREF=" https://example.org/soup?a=1&amp;b=2 ">)",
         "https://example.org/soup?a=1&b=2"},
        {"the first canonical link wins",
         R"(<link rel="canonical" href="https://a.example/"><link rel="canonical" href="https://b.example/">)",
         "https://a.example/"},
        {"a relative link gives way to og:url",
         R"(<link rel="canonical" href="/soup"><meta property="og:url" content="https://og.example/soup">)",
         "https://og.example/soup"},
        {"other link relations are not the page's address",
         R"(<link rel="canonicalish" href="https://a.example/"><link rel="stylesheet" href="https://a.example/s.css">)",
         std::nullopt},
        {"a tag whose name only starts like link",
         R"(<linked rel="canonical" href="https://a.example/">)", std::nullopt},
        {"not a web address", R"(<link rel="canonical" href="file:///etc/passwd">)", std::nullopt},
        {"an og:url that is no address", R"(<meta property="og:url" content="soup">)",
         std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto address =
            web::CanonicalAddress::of("<html><head>" + c.head + "</head><body>x</body></html>");
        if (!c.address) {
            EXPECT_FALSE(address) << address->absoluteString();
            continue;
        }
        ASSERT_TRUE(address);
        EXPECT_EQ(address->absoluteString(), *c.address);
    }
}
