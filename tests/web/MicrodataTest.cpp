#include "Microdata.h"

#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/Json.h"
#include "cuvo/web/RecipeImporter.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace cuvo;

namespace {

const platform::Url pageAddress = *platform::Url::parse("https://www.example.org/r/1");

std::string page(const std::string& body) {
    return "<!DOCTYPE html><html><head><title>Page title</title></head><body>" + body +
           "</body></html>";
}

struct StepText {
    std::optional<std::string> title;
    std::vector<std::string> paragraphs;
    friend bool operator==(const StepText&, const StepText&) = default;
};

std::vector<StepText> steps(const model::RecipeDraft& draft) {
    std::vector<StepText> result;
    for (const auto& step : draft.steps)
        result.push_back({step.title, step.paragraphs});
    return result;
}

struct MicrodataCase {
    std::string name;
    std::string body;
    std::string title;
    std::string author;
    std::string yield;
    std::optional<std::int64_t> prepMinutes;
    std::optional<std::int64_t> totalMinutes;
    std::vector<std::string> ingredients;
    std::vector<StepText> steps;
};

class Microdata : public testing::TestWithParam<MicrodataCase> {};

TEST_P(Microdata, IsReadWithTheRulesOfJsonLD) {
    const auto& example = GetParam();
    const model::RecipeDraft draft = web::RecipeImporter::parse(page(example.body), pageAddress);
    EXPECT_EQ(draft.title, example.title);
    EXPECT_EQ(draft.author, example.author);
    EXPECT_EQ(draft.yield, example.yield);
    EXPECT_EQ(draft.prepMinutes, example.prepMinutes);
    EXPECT_EQ(draft.totalMinutes, example.totalMinutes);
    EXPECT_EQ(draft.ingredients, example.ingredients);
    EXPECT_EQ(steps(draft), example.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Microdata,
    testing::Values(
        MicrodataCase{"NestedAuthorAndTimesInAttributes",
                      R"(<div itemscope itemtype="https://schema.org/Recipe">
               <h1 itemprop="name">Tea   Loaf</h1>
               <p itemprop="author" itemscope itemtype="https://schema.org/Person">by
                 <a itemprop="url" href="/ann"><span itemprop="name">Ann Lee</span></a></p>
               <time itemprop="prepTime" datetime="PT15M">a quarter of an hour</time>
               <meta itemprop="totalTime" content="PT1H10M">
               <span itemprop="recipeYield" content="8">eight slices</span>
               <ul><li itemprop="recipeIngredient">300 g dried fruit</li>
                   <li itemprop="recipeIngredient">250 ml cold &amp; strong tea</li></ul>
               <p itemprop="recipeInstructions">Soak the fruit overnight.</p></div>)",
                      "Tea Loaf",
                      "Ann Lee",
                      "8",
                      15,
                      70,
                      {"300 g dried fruit", "250 ml cold & strong tea"},
                      {{std::nullopt, {"Soak the fruit overnight."}}}},
        MicrodataCase{
            "SectionsNameTheirFirstStep",
            R"(<div itemscope itemtype="http://schema.org/Recipe"><h1 itemprop="name">Pie</h1>
               <div itemprop="recipeInstructions" itemscope itemtype="http://schema.org/HowToSection">
                 <h3 itemprop="name">Pastry</h3>
                 <p itemprop="itemListElement" itemscope itemtype="http://schema.org/HowToStep">
                   <span itemprop="text">Rub in the butter.</span></p>
                 <p itemprop="itemListElement" itemscope itemtype="http://schema.org/HowToStep">
                   <span itemprop="text">Chill.</span></p></div>
               <div itemprop="recipeInstructions" itemscope itemtype="http://schema.org/HowToStep">
                 <span itemprop="text">Bake.</span></div></div>)",
            "Pie",
            "",
            "",
            std::nullopt,
            std::nullopt,
            {},
            {{"Pastry", {"Rub in the butter."}},
             {std::nullopt, {"Chill."}},
             {std::nullopt, {"Bake."}}}},
        MicrodataCase{
            "InstructionBlockGivesAStepPerParagraph",
            R"(<article itemscope itemtype="https://schema.org/Recipe"><h1 itemprop="name">Dip</h1>
               <span itemprop="ingredients">1 avocado</span>
               <div itemprop="recipeInstructions"><p>Mash.</p><p>Season and serve.</p></div>
               </article>)",
            "Dip",
            "",
            "",
            std::nullopt,
            std::nullopt,
            {"1 avocado"},
            {{std::nullopt, {"Mash."}}, {std::nullopt, {"Season and serve."}}}},
        MicrodataCase{"RecipeAsMainEntityOfAPageItem",
                      R"(<body itemscope itemtype="https://schema.org/WebPage">
               <div itemprop="mainEntity" itemscope itemtype="https://schema.org/Recipe">
               <h1 itemprop="name">Toast</h1>
               <span itemprop="recipeYield">2</span><span itemprop="recipeYield">2 slices</span>
               <span itemprop="recipeIngredient">2 slices bread</span>
               <ol><li itemprop="recipeInstructions">Toast the bread.</li>
                   <li itemprop="recipeInstructions">Butter it.</li></ol></div></body>)",
                      "Toast",
                      "",
                      "2 slices",
                      std::nullopt,
                      std::nullopt,
                      {"2 slices bread"},
                      {{std::nullopt, {"Toast the bread."}}, {std::nullopt, {"Butter it."}}}},
        // A recipe inside another item's element without being its property is an item of
        // its own.
        MicrodataCase{"RecipeInsideAPageItemWithoutBeingItsProperty",
                      R"(<body itemscope itemtype="http://schema.org/WebPage">
               <span itemprop="name">Site page</span>
               <div itemscope itemtype="http://schema.org/Recipe"><h1 itemprop="name">Jam</h1>
               <span itemprop="recipeIngredient">1 kg plums</span>
               <p itemprop="recipeInstructions">Boil with sugar.</p></div></body>)",
                      "Jam",
                      "",
                      "",
                      std::nullopt,
                      std::nullopt,
                      {"1 kg plums"},
                      {{std::nullopt, {"Boil with sugar."}}}},
        MicrodataCase{"RecipeAfterAnotherItem",
                      R"(<div itemscope itemtype="http://schema.org/Organization">
               <span itemprop="name">Kitchen</span></div>
               <section><div itemscope itemtype="http://schema.org/Recipe">
               <h2 itemprop="name">Cake</h2><li itemprop="recipeIngredient">2 eggs</li>
               <li itemprop="recipeInstructions">Bake.</li></div></section>)",
                      "Cake",
                      "",
                      "",
                      std::nullopt,
                      std::nullopt,
                      {"2 eggs"},
                      {{std::nullopt, {"Bake."}}}}),
    [](const auto& info) { return info.param.name; });

TEST(Microdata, AJsonLDRecipeWinsOverMicrodata) {
    const std::string html =
        page(R"(<script type="application/ld+json">{"@type":"Recipe","name":"From JSON",
             "recipeIngredient":["1 egg"],"recipeInstructions":"Boil."}</script>
             <div itemscope itemtype="https://schema.org/Recipe"><h1 itemprop="name">From markup</h1>
             <span itemprop="recipeIngredient">2 eggs</span></div>)");
    const model::RecipeDraft draft = web::RecipeImporter::parse(html, pageAddress);
    EXPECT_EQ(draft.title, "From JSON");
    EXPECT_EQ(draft.ingredients, std::vector<std::string>{"1 egg"});
}

TEST(Microdata, AnImageIsReadFromItsSourceRelativeToThePage) {
    const std::string html =
        page(R"(<div itemscope itemtype="https://schema.org/Recipe"><h1 itemprop="name">Buns</h1>
             <img itemprop="image" src="/img/buns.jpg?a=1&amp;b=2"></div>)");
    const model::RecipeDraft draft = web::RecipeImporter::parse(html, pageAddress);
    ASSERT_TRUE(draft.imageURL);
    EXPECT_EQ(draft.imageURL->absoluteString(), "https://www.example.org/img/buns.jpg?a=1&b=2");
}

TEST(Microdata, ALazyImageGivesThePictureItLoadsNotItsPlaceholder) {
    struct Case {
        const char* name;
        std::string image;
        std::optional<std::string> address;
    } cases[] = {
        {"data-src over a placeholder",
         R"(<img itemprop="image" src="data:image/svg+xml,%3Csvg%3E%3C/svg%3E" data-src="/a.jpg">)",
         "https://www.example.org/a.jpg"},
        {"data-lazy-src", R"(<img itemprop="image" src="/blank.gif" data-lazy-src="/b.jpg">)",
         "https://www.example.org/b.jpg"},
        {"the largest of a srcset",
         R"(<img itemprop="image" src="data:," srcset="/c-300.jpg 300w, /c-1200.jpg 1200w, /c-600.jpg 600w">)",
         "https://www.example.org/c-1200.jpg"},
        {"a lazy srcset",
         R"(<img itemprop="image" data-srcset="/d.jpg 1x, /d@2x.jpg 2x" src="/tiny.jpg">)",
         "https://www.example.org/d@2x.jpg"},
        {"a placeholder alone is no picture",
         R"(<img itemprop="image" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">)",
         std::nullopt},
        {"a data: address in data-src is passed over",
         R"(<img itemprop="image" data-src="data:image/png;base64,AAAA" src="/e.jpg">)",
         "https://www.example.org/e.jpg"},
    };
    for (const auto& c : cases) {
        const model::RecipeDraft draft = web::RecipeImporter::parse(
            page(
                R"(<div itemscope itemtype="https://schema.org/Recipe"><h1 itemprop="name">Buns</h1>)" +
                c.image + "</div>"),
            pageAddress);
        EXPECT_EQ(draft.imageURL ? std::optional(draft.imageURL->absoluteString()) : std::nullopt,
                  c.address)
            << c.name;
    }
}

TEST(Microdata, AnImageThatIsNoWebAddressIsPassedOver) {
    const std::string html =
        page(R"(<div itemscope itemtype="https://schema.org/Recipe"><h1 itemprop="name">Buns</h1>
             <img itemprop="image" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">
             <link itemprop="image" href="file:///etc/passwd">
             <img itemprop="image" src="/img/buns.jpg"></div>)");
    const model::RecipeDraft draft = web::RecipeImporter::parse(html, pageAddress);
    EXPECT_EQ(draft.title, "Buns");
    ASSERT_TRUE(draft.imageURL);
    EXPECT_EQ(draft.imageURL->absoluteString(), "https://www.example.org/img/buns.jpg");
}

// A small page whose properties repeat a long text once per name or per level of nesting: the
// items keep to their budget, and what comes before the flood is read.
TEST(Microdata, PropertiesThatRepeatALongTextStayWithinTheBudget) {
    const std::string text(100'000, 'x');
    auto names = [](bool distinct) {
        std::string list;
        for (int i = 0; i < 20'000; ++i)
            list += (distinct ? "p" + std::to_string(i) : std::string("a")) + " ";
        return list;
    };
    std::string nested;
    for (int i = 0; i < 200; ++i)
        nested += "<div itemprop=\"p" + std::to_string(i) + "\">";
    nested += text;
    struct Case {
        const char* name;
        std::string flood;
    } cases[] = {
        {"one name 20,000 times", "<p itemprop=\"" + names(false) + "\">" + text + "</p>"},
        {"20,000 names", "<p itemprop=\"" + names(true) + "\">" + text + "</p>"},
        {"200 nested properties", nested},
    };
    for (const auto& c : cases) {
        const std::string html =
            page(R"(<div itemscope itemtype="https://schema.org/Recipe"><h1 itemprop="name">Jam</h1>
                 <span itemprop="recipeIngredient">1 kg plums</span>
                 <p itemprop="recipeInstructions">Boil with sugar.</p>)" +
                 c.flood + "</div>");
        const auto items = web::Microdata::items(platform::HtmlDocument::parse(html));
        ASSERT_EQ(items.size(), 1U) << c.name;
        EXPECT_LE(platform::Json::write(items[0]).size(),
                  web::Microdata::maximumTextBytes + 64 * 1024)
            << c.name;
        if (const platform::JsonValue* repeated = items[0].member("a")) {
            ASSERT_NE(repeated->asString(), nullptr) << c.name; // one value, not 20,000
            EXPECT_EQ(*repeated->asString(), text);
        }
        const model::RecipeDraft draft = web::RecipeImporter::parse(html, pageAddress);
        EXPECT_EQ(draft.title, "Jam") << c.name;
        EXPECT_EQ(draft.ingredients, std::vector<std::string>{"1 kg plums"}) << c.name;
    }
}

} // namespace
