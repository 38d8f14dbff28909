#include "cuvo/platform/HtmlDocument.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace cuvo;
using platform::HtmlDocument::Node;

namespace {

// The first element named `name`, depth first; nullptr when there is none.
const Node* find(const Node& node, std::string_view name) {
    if (node.name == name)
        return &node;
    for (const auto& child : node.children)
        if (const Node* found = find(child, name))
            return found;
    return nullptr;
}

std::string textOf(const Node& node) {
    std::string text = node.text;
    for (const auto& child : node.children)
        text += textOf(child);
    return text;
}

// The element names on the way down the first children, below the root.
std::string shape(const Node& node) {
    std::string result;
    for (const auto& child : node.children) {
        if (child.isText())
            continue;
        result += "<" + child.name + ">" + shape(child) + "</" + child.name + ">";
    }
    return result;
}

int depth(const Node& node) {
    int deepest = 0;
    for (const auto& child : node.children)
        deepest = std::max(deepest, depth(child) + 1);
    return deepest;
}

TEST(HtmlDocument, BuildsTheTreeAsBrowsersDo) {
    struct Case {
        std::string html;
        std::string body; // the shape of the body's content
    } cases[] = {
        {"<p>a<p>b", "<p></p><p></p>"},
        {"<ul><li>a<li>b</ul>", "<ul><li></li><li></li></ul>"},
        {"<table><tr><td>a<td>b</table>",
         "<table><tbody><tr><td></td><td></td></tr></tbody></table>"},
        {"<div/>a</div>", "<div></div>"},
        {"<b><p>a</b>b</p>", "<b></b><p><b></b></p>"},
        {"<svg><path/><circle/></svg>", "<svg><path></path><circle></circle></svg>"},
        {"<recipe-card>x</recipe-card>", "<recipe-card></recipe-card>"},
        {"a</br>b", "<br></br>"},
    };
    for (const auto& c : cases) {
        const Node document = platform::HtmlDocument::parse(c.html);
        ASSERT_EQ(document.name, "#document");
        const Node* body = find(document, "body");
        ASSERT_TRUE(body) << c.html;
        EXPECT_EQ(shape(*body), c.body) << c.html;
    }
    const Node document = platform::HtmlDocument::parse("<title>T</title><p>x");
    EXPECT_EQ(shape(document), "<html><head><title></title></head><body><p></p></body></html>");
}

TEST(HtmlDocument, TextOfScriptsStaysAsWrittenAndCommentsGo) {
    const Node document = platform::HtmlDocument::parse(
        "<title>Fish &amp; chips</title><script type=\"application/ld+json\">{\"a\":\"&amp; "
        "<b>\"}</script><!-- gone --><p>a<!-- gone -->b</p>");
    EXPECT_EQ(textOf(*find(document, "title")), "Fish & chips");
    EXPECT_EQ(textOf(*find(document, "script")), "{\"a\":\"&amp; <b>\"}");
    const Node* paragraph = find(document, "p");
    ASSERT_EQ(paragraph->children.size(), 1u); // adjacent texts are one node
    EXPECT_EQ(paragraph->children.front().text, "ab");
}

TEST(HtmlDocument, ReadsAttributesInEveryQuoting) {
    struct Case {
        std::string tag;
        std::vector<std::pair<std::string, std::string>> attributes;
    } cases[] = {
        {"<meta property=og:title content=Plum-Cake>",
         {{"property", "og:title"}, {"content", "Plum-Cake"}}},
        {"<meta name='description' content='A \"good\" cake'>",
         {{"name", "description"}, {"content", "A \"good\" cake"}}},
        {"<meta NAME=a Name=b content=c content=d>", {{"name", "a"}, {"content", "c"}}},
        {"<meta content = \"x\"itemprop=y hidden>",
         {{"content", "x"}, {"itemprop", "y"}, {"hidden", ""}}},
        // A legacy name without its semicolon is kept before "=" or a letter, as browsers keep it.
        {"<meta content=\"Caf&eacute; &amp; bar &copy=1 &notin &not &notin;\">",
         {{"content", "Caf\u00E9 & bar &copy=1 &notin \u00AC \u2209"}}},
        {"<meta content=a>b>", {{"content", "a"}}},
    };
    for (const auto& c : cases) {
        const Node document = platform::HtmlDocument::parse(c.tag);
        const Node* meta = find(document, "meta");
        ASSERT_TRUE(meta) << c.tag;
        EXPECT_EQ(meta->attributes, c.attributes) << c.tag;
    }
}

struct Reference {
    std::string text;
    std::string decoded;
};

// Every character reference as a browser reads it in an element's text.
const Reference references[] = {
    {"&ucirc;", "\u00FB"},
    {"&Aring;", "\u00C5"},
    {"&oslash;", "\u00F8"},
    {"&euro;", "\u20AC"},
    {"&Eacute;", "\u00C9"},
    {"&atilde;", "\u00E3"},
    {"&scaron;", "\u0161"},
    {"&rarr;", "\u2192"},
    {"&amp;", "&"},
    {"&AMP;", "&"},
    {"&hearts;", "\u2665"},
    {"&nGt;", "\u226B\u20D2"},
    {"&NotEqualTilde;", "\u2242\u0338"},
    {"&nbsp;", "\u00A0"},
    {"&frac12; cup", "\u00BD cup"},
    {"&#8217;", "\u2019"},
    {"&#x2019;", "\u2019"},
    {"&#X41;&#0065;", "AA"},
    {"&#x10FFFF;", "\U0010FFFF"},
    // Numbers that name no character as browsers read them.
    {"&#x80;", "\u20AC"},
    {"&#150;", "\u2013"},
    {"&#0;", "\uFFFD"},
    {"&#xD800;", "\uFFFD"},
    {"&#1114112;", "\uFFFD"},
    {"&#4294967296;", "\uFFFD"},
    {"&#8217", "\u2019"},
    // Legacy names work without a semicolon; others do not.
    {"&copy 2024", "\u00A9 2024"},
    {"&amp", "&"},
    {"&eacutex", "\u00E9x"},
    {"&notit;", "\u00ACit;"},
    {"&hearts", "&hearts"},
    {"&Hearts;", "&Hearts;"},
    {"&;", "&;"},
    {"&#;", "&#;"},
    {"&#x;", "&#x;"},
    {"a & b", "a & b"},
    {"AT&T", "AT&T"},
    {"&amp;amp;", "&amp;"},
};

TEST(HtmlDocument, DecodesEveryReferenceInText) {
    for (const auto& reference : references) {
        const Node document = platform::HtmlDocument::parse("<p>" + reference.text + "</p>");
        EXPECT_EQ(textOf(*find(document, "p")), reference.decoded) << reference.text;
    }
}

TEST(HtmlDocument, DecodesReferencesInTextThatIsNotMarkup) {
    for (const auto& reference : references)
        EXPECT_EQ(platform::HtmlDocument::decodeReferences(reference.text), reference.decoded)
            << reference.text;
    for (const std::string text :
         {"", "<b>bold</b> <i>", "no references\n", "</textarea>", "<!-- x -->"})
        EXPECT_EQ(platform::HtmlDocument::decodeReferences(text + "&amp;"), text + "&") << text;
    EXPECT_EQ(platform::HtmlDocument::decodeReferences("<b>&lt;i&gt;</b>&amp;"), "<b><i></b>&");
    EXPECT_EQ(platform::HtmlDocument::decodeReferences("\n&amp;</textarea>x"), "\n&</textarea>x");
}

TEST(HtmlDocument, ParsesFragmentsAsBodyContent) {
    const Node fragment =
        platform::HtmlDocument::parseFragment("<p>One<li>Two</li></p>Three &amp; <title>t");
    EXPECT_EQ(fragment.name, "#fragment");
    EXPECT_EQ(shape(fragment), "<p></p><li></li><p></p><title></title>");
    EXPECT_EQ(textOf(fragment), "OneTwoThree & t");
}

TEST(HtmlDocument, SplitsTokensAtBlanks) {
    EXPECT_EQ(platform::HtmlDocument::tokens(" a\tb\n\nc\fd\re "),
              (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(platform::HtmlDocument::tokens(" \t").empty());
    // A no-break space is no blank.
    EXPECT_EQ(platform::HtmlDocument::tokens("a\u00A0b").size(), 1u);
}

std::string repeated(std::string_view unit, std::size_t count) {
    std::string text;
    text.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

long peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Hostile pages: each would cost the parser quadratic time or exhaust its stack or memory. They
// are read up to where a bound stops them, in time and memory proportional to their size.
TEST(HtmlDocumentHostile, DeepNestingIsCutAtTheDepthBound) {
    for (std::string_view unit : {"<div>", "<span>", "<b>", "<a><i>", "<table><td>"}) {
        const std::string html =
            "<title>Deep</title><p>before</p>" + repeated(unit, 200'000) + "after";
        const Node document = platform::HtmlDocument::parse(html);
        EXPECT_LE(depth(document), platform::HtmlDocument::maximumDepth + 1) << unit;
        EXPECT_GT(depth(document), platform::HtmlDocument::maximumDepth / 2) << unit;
        EXPECT_EQ(textOf(*find(document, "title")), "Deep") << unit;
        EXPECT_EQ(textOf(*find(document, "p")), "before") << unit;
    }
}

TEST(HtmlDocumentHostile, FormattingElementsOverLongTextEndQuickly) {
    const std::string html = repeated("<b>", 10'000) + repeated("x", 4'000'000);
    const Node document = platform::HtmlDocument::parse(html);
    EXPECT_LE(depth(document), platform::HtmlDocument::maximumDepth + 1);
}

TEST(HtmlDocumentHostile, ManyAttributesCutThePageAtTheirElement) {
    // Each new attribute is compared with all of the tag's earlier ones: 40,000 (269 KB) would
    // take seconds.
    for (const int count : {40'000, 300'000}) {
        std::string flood = "<p>before</p><div";
        for (int i = 0; i < count; ++i)
            flood += " a" + std::to_string(i);
        flood += ">x</div>";
        const Node document = platform::HtmlDocument::parse(flood);
        EXPECT_EQ(textOf(*find(document, "p")), "before") << count;
        EXPECT_EQ(find(document, "div"), nullptr) << count;
    }

    // As many as an element may carry are read.
    std::string many = "<div";
    for (std::size_t i = 0; i < platform::HtmlDocument::maximumAttributes / 2; ++i)
        many += " data-a" + std::to_string(i) + "=" + std::to_string(i);
    const Node manyDocument = platform::HtmlDocument::parse(many + ">x</div>");
    const Node* div = find(manyDocument, "div");
    ASSERT_TRUE(div);
    EXPECT_EQ(div->attributes.size(), platform::HtmlDocument::maximumAttributes / 2);
    // Repeats of one name are one attribute.
    const Node repeatsDocument =
        platform::HtmlDocument::parse("<div" + repeated(" a=1", 500'000) + ">");
    const Node* repeats = find(repeatsDocument, "div");
    ASSERT_TRUE(repeats);
    EXPECT_EQ(repeats->attributes.size(), 1u);
}

// A value quoted with the quotes it holds: each of its words becomes an attribute, as in browsers,
// and the page goes on after the tag.
TEST(HtmlDocumentHostile, ATagWithBrokenQuotingKeepsThePageAfterIt) {
    std::string steps;
    for (int i = 0; i < 300; ++i)
        steps += R"({"@type":"HowToStep","text":"stir pot)" + std::to_string(i) + R"( well"},)";
    const Node document = platform::HtmlDocument::parse(
        R"(<meta itemprop="recipeInstructions" content="[)" + steps + R"(]"><p>after</p>)");
    const Node* meta = find(document, "meta");
    ASSERT_TRUE(meta);
    EXPECT_GT(meta->attributes.size(), 300u);
    ASSERT_TRUE(find(document, "p"));
    EXPECT_EQ(textOf(*find(document, "p")), "after");
}

TEST(HtmlDocumentHostile, HugeValuesAndUnclosedMarkupAreRead) {
    const std::string value(8 * 1024 * 1024, 'v');
    const Node document = platform::HtmlDocument::parse("<meta content=\"" + value + "\">");
    const Node* meta = find(document, "meta");
    ASSERT_TRUE(meta);
    EXPECT_EQ(*meta->attribute("content"), value);
    for (std::string_view unit : {"<", "<a", "<a b='", "<!--", "&#x1F600", "<script>", "</"}) {
        const std::string html = "<p>x</p>" + repeated(unit, 500'000);
        EXPECT_EQ(textOf(*find(platform::HtmlDocument::parse(html), "p")).substr(0, 1), "x")
            << unit;
    }
}

TEST(HtmlDocumentHostile, PagesOverTheSizeBoundAreReadToIt) {
    std::string html = "<p>" + repeated("word ", platform::HtmlDocument::maximumInputSize / 5);
    html += "<p>beyond</p>";
    const Node document = platform::HtmlDocument::parse(html);
    EXPECT_EQ(textOf(document).find("beyond"), std::string::npos);
    EXPECT_LT(peakMegabytes(), 2048);
}

TEST(HtmlDocumentHostile, ManyNodesStayWithinMemory) {
    const Node document = platform::HtmlDocument::parse(repeated("<i></i>", 500'000));
    EXPECT_GT(find(document, "body")->children.size(), 0u);
    EXPECT_LT(peakMegabytes(), 2048);
}

} // namespace
