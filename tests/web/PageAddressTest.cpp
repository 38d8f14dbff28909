#include "cuvo/web/PageAddress.h"

#include <gtest/gtest.h>

using namespace cuvo;

TEST(PageAddress, TakesWebAddressesAndAssumesHttpsWithoutAScheme) {
    struct Case {
        const char* text;
        const char* expected; // nullptr: no page address
    };
    const Case cases[] = {
        {"https://www.example.com/recipe", "https://www.example.com/recipe"},
        {"http://example.com/r?x=1", "http://example.com/r?x=1"},
        {"HTTPS://Example.com/Soup", "HTTPS://Example.com/Soup"},
        {"  https://example.com/r\n", "https://example.com/r"},
        // Typed without a scheme.
        {"www.example.com/recipe", "https://www.example.com/recipe"},
        {"example.com/r?x=1", "https://example.com/r?x=1"},
        {"example.com", "https://example.com"},
        {"example.com:8080/soup", "https://example.com:8080/soup"},
        {"//example.com/soup", "https://example.com/soup"},
        {"127.0.0.1:8000/soup", "https://127.0.0.1:8000/soup"},
        {"example.com/soup#method", "https://example.com/soup#method"},
        // Other schemes are not pages.
        {"file:///etc/passwd", nullptr},
        {"ftp://example.com/recipe", nullptr},
        {"mailto:cook@example.com", nullptr},
        {"javascript:alert(1)", nullptr},
        {"data:text/html,<title>Soup</title>", nullptr},
        {"cuvo://import?url=https://example.com", nullptr},
        {"localhost:8080/soup", nullptr}, // a host of one word
        // No address at all.
        {"", nullptr},
        {"   ", nullptr},
        {"not a url", nullptr},
        {"soup", nullptr},
        {"/home/cook/recipe.html", nullptr},
        {"https://", nullptr},
        {"http://?x=1", nullptr},
        // The name of a picture or PDF that is not there is a file, not a host.
        {"recipe.pdf", nullptr},
        {"page-1.JPG", nullptr},
        {"scans/left.png?x=1", nullptr},
        {"https://example.com/recipe.pdf", "https://example.com/recipe.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = web::PageAddress::fromUserText(c.text);
        if (!c.expected) {
            EXPECT_FALSE(address) << address->absoluteString();
            continue;
        }
        ASSERT_TRUE(address);
        EXPECT_EQ(address->absoluteString(), c.expected);
    }
}
