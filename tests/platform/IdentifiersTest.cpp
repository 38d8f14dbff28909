/*
 * Checks UUID generation and parsing, and Base64 encoding and decoding, against fixed cases.
 * Generated UUIDs must be random version 4 in upper-case canonical form, and parsing accepts
 * either case but no other shape. Base64 uses the standard alphabet with padding required.
 */
#include "cuvo/platform/Base64.h"
#include "cuvo/platform/Uuid.h"

#include <gtest/gtest.h>
#include <set>

using namespace cuvo;

TEST(Uuid, RandomVersion4InCanonicalUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string text = platform::Uuid().string();
        ASSERT_EQ(text.size(), 36u);
        // Index 14 holds the version digit and index 19 the variant, which must be 8, 9, A or B;
        // all 100 generated values must also differ.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        for (std::size_t j = 0; j < text.size(); ++j) {
            if (j == 8 || j == 13 || j == 18 || j == 23)
                EXPECT_EQ(text[j], '-');
            else
                EXPECT_TRUE(std::isdigit(text[j]) || (text[j] >= 'A' && text[j] <= 'F')) << text;
        }
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, ParsesEitherCase) {
    const platform::Uuid id;
    EXPECT_EQ(platform::Uuid::parse(id.string()), id);
    std::string lower = id.string();
    for (char& c : lower)
        c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(platform::Uuid::parse(lower), id);
    // Rejected: empty, one digit short, no hyphens, a non-hex G, an underscore for a hyphen, and
    // braces.
    for (const char* bad :
         {"", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8C36C495A93FC0C247A3E6E5F",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8-C36C-495A-93FC_0C247A3E6E5F",
          "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"})
        EXPECT_FALSE(platform::Uuid::parse(bad)) << bad;
    EXPECT_EQ(platform::Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")->string(),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(Base64, EncodesAndDecodesStandardForm) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"\xFB\xFF\xBF", "+/+/"},
        {std::string("\0\x01", 2), "AAE="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Base64::encode(c.bytes), c.text);
        EXPECT_EQ(platform::Base64::decode(c.text), c.bytes) << c.text;
    }
    // Rejected: missing or partial padding, too much padding, a newline, the URL-safe minus,
    // padding before more data or at the start, and an embedded space.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm-v", "Zg==Zg==", "=Zg=", "Zm9v Zg=="})
        EXPECT_FALSE(platform::Base64::decode(bad)) << bad;
}
