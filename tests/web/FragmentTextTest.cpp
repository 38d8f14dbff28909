// The text of HTML written inside other data (JSON-LD texts, titles): read by the page's parser,
// with the line breaks of its text kept.

#include "PageText.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace cuvo;

namespace {

struct Case {
    std::string input;
    std::string expected;
};

// A case prints as its input, so that failures and test lists read well.
void PrintTo(const Case& c, std::ostream* out) {
    *out << testing::PrintToString(c.input);
}

class FragmentTextTest : public testing::TestWithParam<Case> {};

TEST_P(FragmentTextTest, GivesPlainLines) {
    EXPECT_EQ(web::PageText::fragmentText(GetParam().input), GetParam().expected)
        << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Markup, FragmentTextTest,
    testing::Values(
        Case{"", ""}, Case{"<b> </b>\t<i></i>", ""}, Case{"a<br>b", "a\nb"},
        Case{"a<BR />b", "a\nb"}, Case{"a<br/>b", "a\nb"}, Case{"a</p><p>b", "a\nb"},
        Case{"a</P>b", "a\nb"}, Case{"<p>a</p>", "a"}, Case{"<li>One</li><li>Two</li>", "One\nTwo"},
        // Blocks end lines, also where their end tags are left out.
        Case{"<ul><li>One<li>Two</ul>", "One\nTwo"}, Case{"<div>a</div><div>b</div>", "a\nb"},
        Case{"a<span\nclass=\"x\">b</span>", "ab"}, Case{"1 < 2", "1 < 2"},
        Case{"3<5 and 5>3", "3<5 and 5>3"}, Case{"Salt &amp; pepper", "Salt & pepper"},
        Case{"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"}, Case{"a&nbsp;&#160; b", "a b"},
        Case{"200\u00A0g", "200 g"}, Case{"  a \t  b  ", "a b"},
        Case{"a\n\t\u00A0 \u00A0\nb", "a\nb"}, Case{"a\r\nb", "a\nb"},
        Case{"a\u2028b\u2029c\u0085d\vE\fF", "a\nb\nc\nd\nE\nF"}, Case{"<p>a\nb</p>", "a\nb"},
        // An ideographic space is trimmed at line ends but not collapsed inside.
        Case{"\u3000a\u3000\u3000b\u3000", "a\u3000\u3000b"},
        Case{"<script>var x = 1;</script>Text<style>p{}</style>", "Text"}));

INSTANTIATE_TEST_SUITE_P(
    References, FragmentTextTest,
    testing::Values(
        Case{"&amp;", "&"}, Case{"&amp", "&"}, Case{"a & b", "a & b"}, Case{"&hearts;", "\u2665"},
        Case{"&#x2019;&#8217;", "\u2019\u2019"}, Case{"&#0;x", "\uFFFDx"}, Case{"&#;", "&#;"},
        Case{"cr&egrave;me br&ucirc;l&eacute;e", "cr\u00E8me br\u00FBl\u00E9e"},
        Case{"&Aring;land &oslash;l &euro;5 &Eacute;t&eacute;", "\u00C5land \u00F8l "
                                                                "\u20AC5 \u00C9t\u00E9"},
        Case{"p&atilde;o &scaron;&rarr;", "p\u00E3o \u0161\u2192"},
        // References encoded twice decode too, as before.
        Case{"&amp;lt;", "<"}, Case{"&amp;amp;amp;", "&amp;"}, Case{"&amp;#8217;", "\u2019"},
        Case{"&amp;nbsp;x", "x"}, Case{"&&amp;;", "&&;"}, Case{"AT&amp;T", "AT&T"}));

TEST(FragmentText, FirstUseFromManyThreadsAgrees) {
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back(
            [&results, i] { results[i] = web::PageText::fragmentText("a&mdash;b&hellip;"); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, "a\u2014b\u2026");
}

TEST(FragmentTextHostile, LongInputsEndAsText) {
    // Unclosed tags, runs of "<" and reference-like runs over a megabyte.
    const std::string openings(1 << 20, '<');
    EXPECT_EQ(web::PageText::fragmentText(openings), openings);
    EXPECT_EQ(web::PageText::fragmentText(std::string(2'000'000, '<') + ">x"),
              std::string(2'000'000, '<') + ">x");
    std::string faces;
    std::string decoded;
    for (int i = 0; i < 100000; ++i) {
        faces += "&#x1F600";
        decoded += "\U0001F600";
    }
    EXPECT_EQ(web::PageText::fragmentText(faces), decoded);
    std::string breaks;
    for (int i = 0; i < 200'000; ++i)
        breaks += "<br    ";
    EXPECT_EQ(web::PageText::fragmentText(breaks), ""); // one tag that never ends
}

} // namespace
