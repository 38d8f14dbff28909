#include "StructuredRecipeData.h"

#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/Json.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace cuvo;

namespace {

using namespace web::StructuredRecipeData;

platform::JsonValue parsed(const std::string& text) {
    auto value = platform::Json::parse(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(platform::JsonValue());
}

const platform::Url& pageAddress() {
    static const platform::Url url =
        *platform::Url::parse("https://www.example.org/recipes/tart?x=1");
    return url;
}

// The JSON-LD blocks of a page's HTML.
std::vector<platform::JsonValue> jsonLD(const std::string& html) {
    return jsonLDObjects(platform::HtmlDocument::parse(html));
}

std::string script(const std::string& body) {
    return "<script type=\"application/ld+json\">" + body + "</script>";
}

// --- Finding the blocks -----------------------------------------------------------------------

TEST(JsonLDObjects, ReadsEveryBlockInOrderAndSkipsBadOnes) {
    std::string html = "<html><head>" + script(R"({"@type":"Organization","name":"Org"})") +
                       "<script>var notData = 1;</script>" +
                       "<SCRIPT TYPE='Application/LD+JSON' data-x=1>\n  [1, 2]\n</Script>" +
                       script("<!-- {\"@type\":\"Recipe\"} -->") + script("\"just a string\"") +
                       script("42") + script("{\"name\":\"line\nbreak\",\r\n\"x\":1}") +
                       "</head></html>";
    auto objects = jsonLD(html);
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(*objects[0].member("name")->asString(), "Org");
    EXPECT_EQ(objects[1], parsed("[1,2]"));
    EXPECT_EQ(objects[2], platform::JsonValue("just a string"));
    EXPECT_EQ(objects[3], platform::JsonValue(42));
    // A raw line break inside a string parses on the second attempt, as a space.
    EXPECT_EQ(*objects[4].member("name")->asString(), "line break");
}

TEST(JsonLDObjects, AreTheScriptsOfThatType) {
    EXPECT_TRUE(jsonLD("<script>application/ld+json</script>{}</script>").empty());
    EXPECT_TRUE(jsonLD("<script src=\"application/ld+json\">{}</script>").empty());
    EXPECT_TRUE(jsonLD("<p>{}</p>").empty());
    EXPECT_TRUE(jsonLD("").empty());
    // An unclosed script runs to the page's end, as in browsers.
    EXPECT_EQ(jsonLD("<script type=\"application/ld+json\">{}").size(), 1u);
    // A script's text is not markup: a string may hold what looks like tags and references.
    const auto objects = jsonLD(script(R"({"a":"<b>x</b> &amp; <!-- y"})") +
                                "<script>s = '<script type=application/ld+json>[7]'</script>" +
                                "<script type=\"application/ld+json; charset=utf-8\">[8]</script>");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(*objects[0].member("a")->asString(), "<b>x</b> &amp; <!-- y");
    EXPECT_EQ(objects[1], parsed("[8]"));
}

TEST(JsonLDObjects, BodyEndsAtTheFirstClosingTag) {
    auto objects = jsonLD(script("{\"a\":1}") + "</script>" + script("[2]"));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1], parsed("[2]"));
}

// --- Locating the recipe ------------------------------------------------------------------------

TEST(FindRecipe, RecognisesTypesAndContainers) {
    struct Case {
        const char* json;
        std::optional<std::string> name; // the recipe's "name", or no recipe
    };
    const Case cases[] = {
        {R"({"@type":"Recipe","name":"A"})", "A"},
        {R"({"@type":"recipe","name":"A"})", "A"},
        {R"({"@type":"RECIPE","name":"A"})", "A"},
        {R"({"@type":["NewsArticle","Recipe"],"name":"A"})", "A"},
        {R"({"@type":"http://schema.org/Recipe","name":"A"})", "A"},
        {R"({"@type":"http://schema.org/recipe","name":"A"})", std::nullopt},
        {R"({"@type":["Recipe",1],"name":"A"})", std::nullopt},
        {R"({"@type":"Recipes","name":"A"})", std::nullopt},
        {R"({"@graph":[{"@type":"WebPage"},{"@type":"Recipe","name":"G"}]})", "G"},
        {R"({"@type":"WebPage","mainEntity":{"@type":"Recipe","name":"M"}})", "M"},
        {R"({"mainEntityOfPage":{"@type":"Recipe","name":"P"}})", "P"},
        {R"({"@type":"ItemList","itemListElement":[{"item":{"@type":"Recipe","name":"I"}}]})", "I"},
        // The first key that yields a recipe wins, in the fixed order.
        {R"({"item":{"@type":"Recipe","name":"late"},"@graph":[{"@type":"Recipe","name":"early"}]})",
         "early"},
        {R"({"@graph":[{"@type":"Thing"}],"mainEntity":{"@type":"Recipe","name":"second"}})",
         "second"},
        // A recipe holding further recipes is itself the result.
        {R"({"@type":"Recipe","name":"outer","@graph":[{"@type":"Recipe","name":"inner"}]})",
         "outer"},
        {R"([{"@type":"Thing"},[{"@type":"Recipe","name":"nested"}]])", "nested"},
        {R"("Recipe")", std::nullopt},
        {R"(42)", std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const auto& c : cases) {
        platform::JsonValue value = parsed(c.json);
        const platform::JsonObject* recipe = findRecipe(value);
        if (!c.name) {
            EXPECT_EQ(recipe, nullptr) << c.json;
            continue;
        }
        ASSERT_NE(recipe, nullptr) << c.json;
        EXPECT_EQ(*recipe->at("name").asString(), *c.name) << c.json;
    }
}

TEST(FindRecipe, SecondBlockOfAPage) {
    auto objects = jsonLD(script(R"({"@type":"Organization","name":"Org"})") +
                          script(R"({"@type":"Recipe","name":"Soup"})"));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(findRecipe(objects[0]), nullptr);
    ASSERT_NE(findRecipe(objects[1]), nullptr);
}

TEST(FindRecipe, DeepNestingEndsWithoutCrash) {
    // Deeper than the search goes, but within what the reader accepts.
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += R"({"@graph":[)";
    deep += R"({"@type":"Recipe"})";
    for (int i = 0; i < 100; ++i)
        deep += "]}";
    auto value = platform::Json::parse(deep);
    ASSERT_TRUE(value);
    EXPECT_EQ(findRecipe(*value), nullptr);
    // Far deeper than the reader accepts: the block is skipped.
    std::string hostile = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_TRUE(jsonLD(script(hostile)).empty());
}

// --- Texts, lists, people -----------------------------------------------------------------------

TEST(Text, ReadsEachKindOfValue) {
    struct Case {
        const char* json;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {R"("Tart &amp; <b>cream</b>")", "Tart & cream"},
        {R"("<p>one</p><p>two</p>")", "one\ntwo"},
        {R"("<br><br>")", std::nullopt},
        {R"("")", std::nullopt},
        {R"(4)", "4"},
        {R"(2.5)", "2.5"},
        {R"(-3)", "-3"},
        {R"(true)", "1"},
        {R"(false)", "0"},
        {R"(null)", std::nullopt},
        {R"(["", null, "second", "third"])", "second"},
        {R"([])", std::nullopt},
        {R"({"name":"N","text":"T"})", "N"},
        {R"({"name":"","text":"T"})", std::nullopt},
        {R"({"text":"T","@value":"V"})", "T"},
        {R"({"@value":"V"})", "V"},
        {R"({"other":"O"})", std::nullopt},
    };
    for (const auto& c : cases) {
        platform::JsonValue value = parsed(c.json);
        EXPECT_EQ(text(&value), c.expected) << c.json;
    }
    EXPECT_EQ(text(nullptr), std::nullopt);
}

TEST(ListAndPeople, CollectTexts) {
    platform::JsonValue array = parsed(R"(["a", "", 3, {"name":"b"}, null])");
    EXPECT_EQ(list(&array), (std::vector<std::string>{"a", "3", "b"}));
    platform::JsonValue single = parsed(R"({"name":"only"})");
    EXPECT_EQ(list(&single), (std::vector<std::string>{"only"}));
    platform::JsonValue empty = parsed(R"("<i></i>")");
    EXPECT_TRUE(list(&empty).empty());
    EXPECT_TRUE(list(nullptr).empty());

    platform::JsonValue authors = parsed(R"([{"@type":"Person","name":"A"},{"name":"B"},"A"])");
    EXPECT_EQ(people(&authors), "A, B");
    platform::JsonValue one = parsed(R"({"@type":"Person","name":"Ann Example"})");
    EXPECT_EQ(people(&one), "Ann Example");
    EXPECT_EQ(people(nullptr), "");
}

// --- Image addresses ----------------------------------------------------------------------------

TEST(ImageURL, ResolvesAgainstThePage) {
    struct Case {
        const char* json;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {R"("/img/a.jpg")", "https://www.example.org/img/a.jpg"},
        {R"("https://cdn.example.net/b.jpg")", "https://cdn.example.net/b.jpg"},
        {R"("https://cdn.example.net/c.jpg?w=1&amp;h=2")", "https://cdn.example.net/c.jpg?w=1&h=2"},
        {R"([{"url":"/first.jpg"},{"url":"/second.jpg"}])", "https://www.example.org/first.jpg"},
        {R"([42, {"contentUrl":"/content.jpg"}])", "https://www.example.org/content.jpg"},
        {R"({"url":42,"contentUrl":"/never.jpg"})", std::nullopt},
        {R"({"@type":"ImageObject"})", std::nullopt},
        {R"(42)", std::nullopt},
        {R"([])", std::nullopt},
        // Only web addresses: a list goes on past the others.
        {R"("file:///etc/passwd")", std::nullopt},
        {R"x({"url":"javascript:alert(1)"})x", std::nullopt},
        {R"(["data:image/png;base64,iVBORw0K","blob:https://www.example.org/1","/d.jpg"])",
         "https://www.example.org/d.jpg"},
    };
    for (const auto& c : cases) {
        platform::JsonValue value = parsed(c.json);
        auto url = imageURL(&value, pageAddress());
        if (!c.expected) {
            EXPECT_FALSE(url) << c.json;
            continue;
        }
        ASSERT_TRUE(url) << c.json;
        EXPECT_EQ(url->absoluteString(), *c.expected) << c.json;
    }
    EXPECT_FALSE(imageURL(nullptr, pageAddress()));
}

// --- Steps --------------------------------------------------------------------------------------

struct StepShape {
    std::optional<std::string> title;
    std::vector<std::string> paragraphs;
    friend bool operator==(const StepShape&, const StepShape&) = default;
};

std::vector<StepShape> shapes(const std::vector<model::RecipeStep>& steps) {
    std::vector<StepShape> result;
    for (const auto& step : steps)
        result.push_back({step.title, step.paragraphs});
    return result;
}

void PrintTo(const StepShape& step, std::ostream* out) {
    *out << "{" << step.title.value_or("-") << ":";
    for (const auto& p : step.paragraphs)
        *out << " [" << p << "]";
    *out << "}";
}

TEST(Steps, ReadEachShapeOfInstructions) {
    struct Case {
        const char* json;
        std::vector<StepShape> expected;
    };
    const Case cases[] = {
        {R"("Mix.<br>Bake.\nCool.")", {{{}, {"Mix."}}, {{}, {"Bake."}}, {{}, {"Cool."}}}},
        {R"("")", {}},
        {R"("<p></p>")", {}},
        {R"([{"@type":"HowToStep","text":"One"},{"@type":"HowToStep","text":"Two"}])",
         {{{}, {"One"}}, {{}, {"Two"}}}},
        {R"({"@type":"HowToStep","name":"Whisk the eggs","text":"Whisk the eggs"})",
         {{{}, {"Whisk the eggs"}}}},
        {R"({"@type":"HowToStep","name":"Only a name"})", {{{}, {"Only a name"}}}},
        {R"({"@type":"HowToStep","text":"a<br>b"})", {{{}, {"a", "b"}}}},
        {R"({"@type":"HowToStep","text":"Lead","itemListElement":["x<br>y",{"text":"z"}]})",
         {{{}, {"Lead", "x", "y", "z"}}}},
        {R"({"@type":"HowToStep"})", {}},
        {R"({"@type":"HowToSection","name":"Sauce","itemListElement":[
              {"@type":"HowToStep","text":"Melt"},{"@type":"HowToStep","text":"Stir"}]})",
         {{"Sauce", {"Melt"}}, {{}, {"Stir"}}}},
        {R"({"@type":"HowToSection","itemListElement":"Melt"})", {{{}, {"Melt"}}}},
        {R"({"@type":"HowToSection","name":"Empty","itemListElement":[]})", {}},
        {R"({"@type":"HowToSection","name":"Empty"})", {}},
        // Only the exact type name makes a section.
        {R"({"@type":"howtosection","name":"Sauce","text":"Melt"})", {{{}, {"Melt"}}}},
        {R"([{"@type":"HowToSection","name":"Dough","itemListElement":["Knead"]},
             {"@type":"HowToSection","name":"Filling","itemListElement":[
                 {"@type":"HowToSection","name":"Inner","itemListElement":["Mix","Fill"]}]}])",
         {{"Dough", {"Knead"}}, {"Filling", {"Mix"}}, {{}, {"Fill"}}}},
        {R"(42)", {}},
        {R"(null)", {}},
    };
    for (const auto& c : cases) {
        platform::JsonValue value = parsed(c.json);
        EXPECT_EQ(shapes(steps(&value)), c.expected) << c.json;
    }
    EXPECT_TRUE(steps(nullptr).empty());
}

TEST(Steps, EachStepGetsItsOwnIdentity) {
    platform::JsonValue value = parsed(R"(["Same", "Same"])");
    auto result = steps(&value);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_NE(result[0].id, result[1].id);
}

// --- Minutes ------------------------------------------------------------------------------------

TEST(Minutes, ReadsDurations) {
    struct Case {
        const char* json;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {R"("PT1H30M")", 90},
        {R"("P1DT2H")", 1560},
        {R"("pt20m")", 20},
        {R"("PT45M30S")", 45},
        {R"("PT90M")", 90},
        {R"("PT0H007M")", 7},
        {R"("PT30S")", std::nullopt},
        {R"("PT0M")", std::nullopt},
        {R"("P")", std::nullopt},
        {R"("PT")", std::nullopt},
        {R"("PT1.5H")", std::nullopt},
        {R"(" PT20M")", std::nullopt},
        {R"("PT20M ")", std::nullopt},
        {R"("20 minutes")", std::nullopt},
        {R"(20)", std::nullopt},
        {R"(["PT20M"])", std::nullopt},
        {R"("PT99999999999999999999M")", std::nullopt},
        {R"("PT99999999999999999999H5M")", 5},
        {R"("P9999999999999999DT1M")", std::nullopt},
        {R"("P6405119470038038DT1M")", 9223372036854774721},
        {R"("P6405119470038038DT23H")", std::nullopt},
        // Digits of other scripts match "\d" but are not read as numbers.
        {"\"PT\xEF\xBC\x92\xEF\xBC\x90M\"", std::nullopt},
    };
    for (const auto& c : cases) {
        platform::JsonValue value = parsed(c.json);
        EXPECT_EQ(minutes(&value), c.expected) << c.json;
    }
    EXPECT_EQ(minutes(nullptr), std::nullopt);
}

} // namespace
