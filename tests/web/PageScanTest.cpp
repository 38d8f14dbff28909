/*
 * Checks the hand-written page-wide searches in PageScan (metaTags, firstTitleBody and
 * jsonLDBodies) against platform::Regex running the three patterns below over the same text. All
 * matches are compared for meta tags and JSON-LD bodies, and only the first match for the title.
 * One shared page table feeds all three comparisons. It holds empty and cut-off input, mixed case,
 * tab and newline separators, lookalike tag names, nested and unclosed tags, and non-ASCII letters
 * that fold onto ASCII under case-insensitive matching. Two further tests pin the folding directly
 * and check that very large adversarial pages finish with the expected counts.
 */
#include "PageScan.h"

#include "cuvo/platform/Regex.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;

namespace {

// The page-wide searches must give exactly what their patterns give when run over the whole page;
// these pages put the shortcuts' corner cases in front of both.
const char* const metaPattern = R"((?i)<meta\b[^>]*>)";
// With (?s) the body may span lines, and the lazy .*? stops at the first </title>, so
// "<title><title>nested</title></title>" gives "<title>nested".
const char* const titlePattern = R"((?is)<title[^>]*>(.*?)<\/title>)";
// application/ld+json may sit anywhere among the opening tag's attributes; the body runs to the
// first </script> after it, and a page without one gives no body.
const char* const jsonLDPattern = R"((?is)<script[^>]*application\/ld\+json[^>]*>(.*?)<\/script>)";

// A function-local static, built on first use and shared by every test in this file.
const std::vector<std::string>& pages() {
    static const std::vector<std::string> pages{
        "",
        "<",
        "<meta",
        "<meta>",
        "<META name=a content=b>",
        "<meta\tname='x'><meta/><meta-data><metadata><meta_x><meta2><meta\u00E9>",
        "<meta name=\"a\" <meta content=\"b\">>",
        // The long s and the Kelvin sign fold onto ASCII letters under "(?i)".
        "<\u017Fcript type=\"application/ld+json\">{}</script>",
        "<script type=\"application/ld+j\u017Fon\">[1]</script>",
        "<script type=\"application/ld+json\">[2]</\u017Fcript><script>x</script>",
        "<script type=\"application/ld+json\">[3]</\u017Fcrip></script>",
        "<SCRIPT TYPE=APPLICATION/LD+JSON>[4]</SCRIPT >[5]</script>",
        "<script src=a.js></script><script type='application/ld+json'>[6]</script>",
        "<script>\"<script type=application/ld+json>[7]</script>\"</script>",
        "<script type=\"application/ld+json\">[8]",
        "<script type=\"application/ld+json\"",
        "<scripts "
        "type=application/ld+json>[9]</script><script\ntype=application/ld+json\n>[10]</script>",
        "<script data-\u00E9=1 type=application/ld+json>[11]</script>",
        "<title>A</title><title>B</title>",
        "<TITLE>\nmulti\nline\n</TiTlE>",
        "<title>unclosed",
        "<title",
        "<titl\u0130e>odd</title>",
        "<t\u0130tle>dotted</title><title>plain</title>",
        "<title>a</tit\u212Ae></title>",
        "<title>x</\u017Fcript></title>",
        "<title><title>nested</title></title>",
        "<titles>s</titles></title>",
        "<title data-x='>'>quoted</title>",
        "<\u212Aeta name=k content=v><meta name=\u212A content=kelvin>",
        "<html><head><meta charset=utf-8><title>Page</title>"
        "<script type=\"application/ld+json\">{\"@type\":\"Recipe\"}</script></head></html>",
    };
    return pages;
}

TEST(PageScan, MetaTagsMatchThePattern) {
    platform::Regex regex(metaPattern);
    for (const auto& page : pages()) {
        std::vector<std::string> expected;
        // match.text is the whole tag, from "<meta" through its ">", which is what metaTags must
        // return.
        for (const auto& match : regex.allMatches(page))
            expected.push_back(match.text);
        std::vector<std::string> actual;
        // Each result is turned into a std::string so the two sides compare as equal vectors.
        for (auto tag : web::PageScan::metaTags(page))
            actual.emplace_back(tag);
        EXPECT_EQ(actual, expected) << page;
    }
}

TEST(PageScan, TitleMatchesThePattern) {
    platform::Regex regex(titlePattern);
    for (const auto& page : pages()) {
        // Stays nullopt when the pattern finds nothing; an empty capture group becomes "", so "no
        // title" and "empty title" stay distinct.
        std::optional<std::string> expected;
        if (auto match = regex.firstMatch(page))
            expected = match->group(1).value_or("");
        EXPECT_EQ(web::PageScan::firstTitleBody(page), expected) << page;
    }
}

TEST(PageScan, JsonLDBodiesMatchThePattern) {
    platform::Regex regex(jsonLDPattern);
    for (const auto& page : pages()) {
        std::vector<std::string> expected;
        for (const auto& match : regex.allMatches(page))
            expected.push_back(match.group(1).value_or(""));
        EXPECT_EQ(web::PageScan::jsonLDBodies(page), expected) << page;
    }
}

// If the engine did not fold ſ, both sides of the table tests would agree on finding nothing, and
// those rows would prove nothing.
TEST(PageScan, FoldedLettersAreFound) {
    // Guards the table above: these pages only count if the engine really folds the long s.
    EXPECT_EQ(web::PageScan::jsonLDBodies("<\u017Fcript type=\"application/ld+json\">{}</script>"),
              std::vector<std::string>{"{}"});
    EXPECT_EQ(web::PageScan::jsonLDBodies("<script type=application/ld+json>[2]</\u017Fcript>"),
              std::vector<std::string>{"[2]"});
}

// 200,000 repeated openings, with no </script> and no </title> anywhere, so neither body search
// may succeed.
TEST(PageScan, HostilePagesEndInBoundedTime) {
    std::string manyOpenings;
    const int count = 200000;
    for (int i = 0; i < count; ++i)
        manyOpenings += "<script type=application/ld+json><title<meta";
    EXPECT_TRUE(web::PageScan::jsonLDBodies(manyOpenings).empty());
    EXPECT_EQ(web::PageScan::firstTitleBody(manyOpenings), std::nullopt);
    // Each "<meta" runs up to the next script tag's ">", except the last.
    EXPECT_EQ(web::PageScan::metaTags(manyOpenings).size(), static_cast<std::size_t>(count - 1));

    // Openings that only the engine can judge, all sharing one far ">".
    std::string undecided;
    // Each repetition puts non-ASCII letters right after the tag names, and the whole string has a
    // single ">" at the end; neither meta tags nor JSON-LD bodies may be found.
    for (int i = 0; i < count; ++i)
        undecided += "<meta\u00E9<\u017Fcript \u00E9";
    undecided += ">";
    EXPECT_TRUE(web::PageScan::metaTags(undecided).empty());
    EXPECT_TRUE(web::PageScan::jsonLDBodies(undecided).empty());

    std::string folded;
    // 20,000 blocks whose opening and closing tags both use the long s; each must still give its
    // "[1]" body.
    for (int i = 0; i < 20000; ++i)
        folded += "<\u017Fcript type=application/ld+json>[1]</\u017Fcript>";
    EXPECT_EQ(web::PageScan::jsonLDBodies(folded).size(), 20000u);
}

} // namespace
