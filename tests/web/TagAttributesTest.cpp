#include "TagAttributes.h"

#include "cuvo/platform/Regex.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;

namespace {

std::vector<web::TagAttributes::Attribute> byPattern(const std::string& tag) {
    std::vector<web::TagAttributes::Attribute> attributes;
    for (const auto& match : platform::Regex(web::TagAttributes::pattern).allMatches(tag))
        attributes.push_back({*match.group(1), match.group(2) ? *match.group(2) : *match.group(3)});
    return attributes;
}

TEST(TagAttributes, GiveWhatThePatternGives) {
    const std::string tags[] = {
        "<meta name=\"a\" content=\"b\">",
        "<meta name = 'x' content\t=\n\"y z\">",
        "<meta property=og:type content=\"unquoted name\">",
        "<meta a=\"unclosed content='inner'>",
        "<meta data-x:y_z=\"1\" =\"no name\" -=\"dash\" ::='colons'>",
        "<meta name=\"a\"content=\"b\"name='c'>",
        "<meta na\u00EFve=\"1\" \u00E9t\u00E9='2' n\u0301=\"3\" \u2160=\"4\" a\u00A0=\"5\">",
        "<meta a\u2003=\u3000\"wide blanks\" b\v=\"vt\" c\f=\"ff\" d\u0085=\"nel\">",
        "<meta x==\"y\" z= =\"w\" name=\"\" content=''>",
        "<meta \u200Cname\u200D=\"joiners\" \u00B7=\"dot\">",
        "",
        "=\"\"",
    };
    for (const auto& tag : tags) {
        auto expected = byPattern(tag);
        auto actual = web::TagAttributes::quoted(tag);
        ASSERT_EQ(actual.size(), expected.size()) << tag;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].name, expected[i].name) << tag;
            EXPECT_EQ(actual[i].value, expected[i].value) << tag;
        }
    }
}

TEST(TagAttributes, LongNameRunsEndQuickly) {
    // The engine backtracks through every shorter name at every position of such a run.
    std::string run(2'000'000, 'a');
    EXPECT_TRUE(web::TagAttributes::quoted("<meta " + run + ">").empty());
    auto attributes = web::TagAttributes::quoted("<meta " + run + "=\"v\">");
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].value, "v");
}

} // namespace
