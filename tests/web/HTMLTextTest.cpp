#include "HTMLText.h"

#include "cuvo/platform/Regex.h"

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

class CleanTest : public testing::TestWithParam<Case> {};

TEST_P(CleanTest, GivesPlainLines) {
    EXPECT_EQ(web::HTMLText::clean(GetParam().input), GetParam().expected) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Fragments, CleanTest,
    testing::Values(
        Case{"", ""}, Case{"<b> </b>\t<i></i>", ""}, Case{"a<br>b", "a\nb"},
        Case{"a<BR />b", "a\nb"}, Case{"a<br/>b", "a\nb"}, Case{"a</p><p>b", "a\nb"},
        Case{"a</P>b", "a\nb"}, Case{"<p>a</p>", "a"}, Case{"<li>One</li><li>Two</li>", "One\nTwo"},
        Case{"<ul><li>One<li>Two</ul>", "OneTwo"}, Case{"<div>a</div><div>b</div>", "ab"},
        Case{"a<span\nclass=\"x\">b</span>", "ab"}, Case{"1 < 2", "1 < 2"},
        Case{"Salt &amp; pepper", "Salt & pepper"}, Case{"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
        Case{"a&nbsp;&#160; b", "a b"}, Case{"  a \t  b  ", "a b"},
        Case{"a\n\t\u00A0 \u00A0\nb", "a\nb"}, Case{"a\r\nb", "a\nb"},
        Case{"a\u2028b\u2029c\u0085d\vE\fF", "a\nb\nc\nd\nE\nF"},
        // An ideographic space is trimmed at line ends but not collapsed inside.
        Case{"\u3000a\u3000\u3000b\u3000", "a\u3000\u3000b"},
        Case{"<script>var x = 1;</script>Text", "var x = 1;Text"}));

class DecodeTest : public testing::TestWithParam<Case> {};

TEST_P(DecodeTest, ReplacesReferences) {
    EXPECT_EQ(web::HTMLText::decodeEntities(GetParam().input), GetParam().expected)
        << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    References, DecodeTest,
    testing::Values(Case{"", ""},
                    Case{"no references <b>here</b>\n", "no references <b>here</b>\n"},
                    Case{"&amp;", "&"}, Case{"&AMP;", "&AMP;"}, Case{"&hearts;", "&hearts;"},
                    Case{"&amp", "&amp"}, Case{"a & b", "a & b"}, Case{"&#x2019;", "\u2019"},
                    Case{"&#X2019;", "\u2019"}, Case{"&#8217;", "\u2019"},
                    Case{"&#x41;&#0065;", "AA"}, Case{"&#xD800;", "&#xD800;"},
                    Case{"&#xDFFF;", "&#xDFFF;"}, Case{"&#1114112;", "&#1114112;"},
                    Case{"&#x10FFFF;", "\U0010FFFF"}, Case{"&#4294967296;", "&#4294967296;"},
                    Case{"&#x100000000;", "&#x100000000;"}, Case{"&#0;", std::string(1, '\0')},
                    Case{"&#;", "&#;"}, Case{"&#x;", "&#x;"}, Case{"&nbsp;", " "},
                    Case{"&#160;", "\u00A0"}, Case{"&amp;lt;", "<"}, Case{"&amp;amp;amp;", "&amp;"},
                    Case{"&amp;#8217;", "\u2019"}, Case{"&amp;nbsp;", " "},
                    Case{"&lt;b&gt;", "<b>"}, Case{"&frac12; cup", "\u00BD cup"},
                    Case{"caf&eacute; &copy; &trade; &bull;", "caf\u00E9 \u00A9 \u2122 \u2022"},
                    Case{"&1amp;", "&1amp;"}, Case{"&&amp;;", "&&;"}));

TEST(HTMLTextTable, EveryNamedReferenceDecodesToOneCharacter) {
    const std::vector<std::pair<std::string, std::string>> table{
        {"amp", "&"},         {"lt", "<"},          {"gt", ">"},          {"quot", "\""},
        {"apos", "'"},        {"nbsp", " "},        {"ndash", "\u2013"},  {"mdash", "\u2014"},
        {"hellip", "\u2026"}, {"deg", "\u00B0"},    {"times", "\u00D7"},  {"lsquo", "\u2018"},
        {"rsquo", "\u2019"},  {"ldquo", "\u201C"},  {"rdquo", "\u201D"},  {"laquo", "\u00AB"},
        {"raquo", "\u00BB"},  {"frac12", "\u00BD"}, {"frac14", "\u00BC"}, {"frac34", "\u00BE"},
        {"frac13", "\u2153"}, {"frac23", "\u2154"}, {"frac18", "\u215B"}, {"eacute", "\u00E9"},
        {"egrave", "\u00E8"}, {"ecirc", "\u00EA"},  {"aacute", "\u00E1"}, {"agrave", "\u00E0"},
        {"acirc", "\u00E2"},  {"iacute", "\u00ED"}, {"oacute", "\u00F3"}, {"uacute", "\u00FA"},
        {"ntilde", "\u00F1"}, {"ccedil", "\u00E7"}, {"uuml", "\u00FC"},   {"ouml", "\u00F6"},
        {"auml", "\u00E4"},   {"szlig", "\u00DF"},  {"copy", "\u00A9"},   {"reg", "\u00AE"},
        {"trade", "\u2122"},  {"bull", "\u2022"},
    };
    ASSERT_EQ(table.size(), 42u);
    for (const auto& [name, replacement] : table) {
        EXPECT_EQ(web::HTMLText::decodeEntities("&" + name + ";"), replacement) << name;
        // Names are case-sensitive.
        std::string upper = name;
        for (auto& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(web::HTMLText::decodeEntities("&" + upper + ";"), "&" + upper + ";") << upper;
    }
}

TEST(HTMLTextTable, FirstUseFromManyThreadsAgrees) {
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back(
            [&results, i] { results[i] = web::HTMLText::clean("a&mdash;b&hellip;"); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, "a\u2014b\u2026");
}

TEST(HTMLTextHostile, LongInputsEndWithoutCrash) {
    // Unclosed tags and reference-like runs over a megabyte.
    std::string unclosed(1 << 20, '<');
    EXPECT_EQ(web::HTMLText::clean(unclosed), unclosed);
    std::string ampersands;
    for (int i = 0; i < 100000; ++i)
        ampersands += "&#x1F600";
    EXPECT_EQ(web::HTMLText::decodeEntities(ampersands), ampersands);
}

} // namespace

namespace {

TEST(RemovingTags, GivesWhatThePatternGives) {
    platform::Regex tag("<[^>]+>");
    const std::string inputs[] = {
        "",    "<",     ">",       "<>",       "<<>>", "a<b>c",  "a<b\nc>d",       "1 < 2 > 0",
        "<<<", "<a<b>", "x<>y<z>", "<\u00E9>", "end<", "<a>b<c", "a<b>c<d>e<>f<g", "\xC3<\xA9>",
    };
    for (const auto& input : inputs)
        EXPECT_EQ(web::HTMLText::removingTags(input), tag.replacingAll(input, "")) << input;
}

TEST(HTMLTextHostile, BacktrackingMarkupEndsQuickly) {
    // The engine would walk each of these in quadratic time.
    std::string openings(2'000'000, '<');
    EXPECT_EQ(web::HTMLText::clean(openings + ">x"), "x");
    std::string breaks;
    std::string collapsed;
    for (int i = 0; i < 200'000; ++i) {
        breaks += "<br    ";
        collapsed += i == 0 ? "<br" : " <br";
    }
    EXPECT_EQ(web::HTMLText::clean(breaks), collapsed);
}

} // namespace
