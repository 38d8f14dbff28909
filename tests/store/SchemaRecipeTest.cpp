#include "cuvo/store/SchemaRecipe.h"

#include "LocalTimeZone.h"
#include "cuvo/platform/Json.h"
#include "cuvo/web/RecipeImporter.h"

#include <gtest/gtest.h>

using namespace cuvo;
using namespace std::chrono;

namespace {

sys_seconds utc(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0) {
    return sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss);
}

platform::JsonValue parsed(const std::string& json) {
    auto value = platform::Json::parse(json);
    EXPECT_TRUE(value && value->asObject()) << json;
    return value ? *value : platform::JsonValue();
}

std::string stringAt(const platform::JsonValue& object, std::string_view key) {
    const auto* value = object.member(key);
    return value && value->asString() ? *value->asString() : "<missing " + std::string(key) + ">";
}

model::RecipeDraft fullDraft() {
    model::RecipeDraft draft;
    draft.title = "Tarte fine";
    draft.author = "A. Cook";
    draft.publisher = "Example Kitchen";
    draft.summary = "Crisp & light / with \"quotes\"";
    draft.sourceURL = platform::Url::parse("https://example.com/tarte?x=1&y=2");
    draft.imageURL = platform::Url::parse("https://example.com/img/tarte.jpg");
    draft.yield = "4 servings";
    draft.prepMinutes = 0;
    draft.cookMinutes = 90;
    draft.totalMinutes = 1440;
    draft.ingredients = {"2 apples", "1 sheet of pastry"};
    draft.steps = {
        model::RecipeStep(std::nullopt, {"Heat the oven."}),
        model::RecipeStep("Pastry", {"Roll out the pastry.", "Prick it all over."}),
        model::RecipeStep(std::nullopt, {"Chill it."}),
        model::RecipeStep("Apples", {"Slice the apples thinly."}),
    };
    return draft;
}

TEST(SchemaRecipe, DurationsInHoursAndMinutes) {
    const std::pair<std::int64_t, std::optional<std::string>> cases[] = {
        {0, "PT0M"},     {1, "PT1M"},     {45, "PT45M"},     {60, "PT1H"},
        {90, "PT1H30M"}, {1440, "PT24H"}, {1501, "PT25H1M"}, {-1, std::nullopt},
    };
    for (const auto& [minutes, expected] : cases)
        EXPECT_EQ(store::SchemaRecipe::duration(minutes), expected) << minutes;
}

TEST(SchemaRecipe, DateTimeIsLocalTimeWithItsOffset) {
    const std::tuple<const char*, sys_seconds, std::string> cases[] = {
        {store_testing::centralEurope, utc(2026, 12, 16, 16, 5), "2026-12-16T17:05:00+01:00"},
        {store_testing::centralEurope, utc(2026, 7, 1, 21, 59, 7), "2026-07-01T23:59:07+02:00"},
        {"UTC0", utc(2026, 12, 31, 23, 59, 59), "2026-12-31T23:59:59+00:00"},
        {"<-0330>3:30", utc(2027, 1, 1, 2, 0), "2026-12-31T22:30:00-03:30"},
    };
    for (const auto& [zone, time, expected] : cases) {
        store_testing::LocalTimeZone local(zone);
        EXPECT_EQ(store::SchemaRecipe::dateTime(time + milliseconds(999)), expected) << zone;
        EXPECT_EQ(store::SchemaRecipe::parseDateTime(expected), time) << expected;
    }
}

TEST(SchemaRecipe, ReadsTheDatesThatRecipeFilesHold) {
    const std::pair<std::string, std::optional<system_clock::time_point>> cases[] = {
        {"2026-12-16T17:05:00+01:00", utc(2026, 12, 16, 16, 5)},
        {"2026-12-16T17:05:00-0130", utc(2026, 12, 16, 18, 35)},
        {"2026-12-16T17:05:00+01", utc(2026, 12, 16, 16, 5)},
        {"2026-12-16T17:05:00Z", utc(2026, 12, 16, 17, 5)},
        {"2026-12-16T17:05:00", utc(2026, 12, 16, 17, 5)},
        {"2026-12-16 17:05", utc(2026, 12, 16, 17, 5)},
        {"2026-12-16T17:05:00.250Z", utc(2026, 12, 16, 17, 5) + milliseconds(250)},
        {"2026-12-16T17:05:00.123456+00:00", utc(2026, 12, 16, 17, 5) + milliseconds(123)},
        {"2026-12-16", utc(2026, 12, 16, 0, 0)},
        {"2024-02-29T00:00:00Z", utc(2024, 2, 29, 0, 0)},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"2026-12-16T25:00:00Z", std::nullopt},
        {"2026-12-16T17:05:00.Z", std::nullopt},
        {"2026-12-16T17:05:00 CET", std::nullopt},
        {"2026-12-16T17:05:00+1", std::nullopt},
        {"2026-12-16T17", std::nullopt},
        {"16.12.2026", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(store::SchemaRecipe::parseDateTime(text), expected) << text;
}

TEST(SchemaRecipe, WritesEveryFieldOfAFullDraft) {
    store_testing::LocalTimeZone local(store_testing::centralEurope);
    const auto recipe =
        parsed(store::SchemaRecipe::json(fullDraft(), utc(2026, 12, 16, 16, 5), false));
    EXPECT_EQ(stringAt(recipe, "@context"), "https://schema.org");
    EXPECT_EQ(stringAt(recipe, "@type"), "Recipe");
    EXPECT_EQ(stringAt(recipe, "name"), "Tarte fine");
    EXPECT_EQ(stringAt(recipe, "description"), "Crisp & light / with \"quotes\"");
    EXPECT_EQ(*recipe.member("author"),
              platform::JsonValue(platform::JsonObject{{"@type", "Person"}, {"name", "A. Cook"}}));
    EXPECT_EQ(*recipe.member("publisher"),
              platform::JsonValue(
                  platform::JsonObject{{"@type", "Organization"}, {"name", "Example Kitchen"}}));
    EXPECT_EQ(stringAt(recipe, "url"), "https://example.com/tarte?x=1&y=2");
    EXPECT_EQ(stringAt(recipe, "image"), "https://example.com/img/tarte.jpg");
    EXPECT_EQ(stringAt(recipe, "recipeYield"), "4 servings");
    EXPECT_EQ(stringAt(recipe, "prepTime"), "PT0M");
    EXPECT_EQ(stringAt(recipe, "cookTime"), "PT1H30M");
    EXPECT_EQ(stringAt(recipe, "totalTime"), "PT24H");
    EXPECT_EQ(*recipe.member("recipeIngredient"),
              platform::JsonValue(platform::JsonArray{"2 apples", "1 sheet of pastry"}));
    EXPECT_EQ(stringAt(recipe, "dateCreated"), "2026-12-16T17:05:00+01:00");

    auto step = [](const char* text) {
        return platform::JsonValue(platform::JsonObject{{"@type", "HowToStep"}, {"text", text}});
    };
    auto section = [](const char* name, platform::JsonArray steps) {
        return platform::JsonValue(platform::JsonObject{
            {"@type", "HowToSection"}, {"name", name}, {"itemListElement", std::move(steps)}});
    };
    const platform::JsonArray instructions{
        step("Heat the oven."),
        section("Pastry", {step("Roll out the pastry.\nPrick it all over."), step("Chill it.")}),
        section("Apples", {step("Slice the apples thinly.")}),
    };
    EXPECT_EQ(*recipe.member("recipeInstructions"), platform::JsonValue(instructions));
}

TEST(SchemaRecipe, LeavesOutWhatTheDraftLacks) {
    model::RecipeDraft draft;
    draft.title = "Toast";
    draft.prepMinutes = -5;
    draft.steps = {model::RecipeStep("", {"Toast the bread."}),
                   model::RecipeStep(std::nullopt, {" ", ""})};
    const auto recipe = parsed(store::SchemaRecipe::json(draft, system_clock::now(), false));
    for (const char* key : {"description", "author", "publisher", "url", "image", "recipeYield",
                            "prepTime", "cookTime", "totalTime"})
        EXPECT_FALSE(recipe.member(key)) << key;
    EXPECT_EQ(*recipe.member("recipeIngredient"), platform::JsonValue(platform::JsonArray{}));
    // An empty title opens no section; blank paragraphs make no steps.
    EXPECT_EQ(*recipe.member("recipeInstructions"),
              platform::JsonValue(platform::JsonArray{
                  platform::JsonObject{{"@type", "HowToStep"}, {"text", "Toast the bread."}}}));
    EXPECT_TRUE(recipe.member("dateCreated"));
}

TEST(SchemaRecipe, ImageIsThePhotoFileOnlyWithoutAnAddress) {
    model::RecipeDraft draft = fullDraft();
    EXPECT_EQ(
        stringAt(parsed(store::SchemaRecipe::json(draft, system_clock::now(), true)), "image"),
        "https://example.com/img/tarte.jpg");
    draft.imageURL.reset();
    EXPECT_EQ(
        stringAt(parsed(store::SchemaRecipe::json(draft, system_clock::now(), true)), "image"),
        "full.jpg");
    EXPECT_FALSE(
        parsed(store::SchemaRecipe::json(draft, system_clock::now(), false)).member("image"));
}

// Read back by the system's own reader of recipe pages, the recipe gives the draft again: its
// sections start at the same steps, each step's paragraphs in order.
TEST(SchemaRecipe, ReadsBackAsTheSameDraft) {
    model::RecipeDraft draft = fullDraft();
    draft.prepMinutes = 15; // the reader takes no time for none
    const std::string html = "<html><head><script type=\"application/ld+json\">" +
                             store::SchemaRecipe::json(draft, system_clock::now(), false) +
                             "</script></head><body></body></html>";
    const model::RecipeDraft read = web::RecipeImporter::parse(html, *draft.sourceURL);
    EXPECT_EQ(read.title, draft.title);
    EXPECT_EQ(read.author, draft.author);
    EXPECT_EQ(read.publisher, draft.publisher);
    EXPECT_EQ(read.summary, draft.summary);
    EXPECT_EQ(read.sourceURL, draft.sourceURL);
    EXPECT_EQ(read.imageURL, draft.imageURL);
    EXPECT_EQ(read.yield, draft.yield);
    EXPECT_EQ(read.prepMinutes, draft.prepMinutes);
    EXPECT_EQ(read.cookMinutes, draft.cookMinutes);
    EXPECT_EQ(read.totalMinutes, draft.totalMinutes);
    EXPECT_EQ(read.ingredients, draft.ingredients);

    // Each step came back whole, titled where a section starts.
    auto texts = [](const std::vector<model::RecipeStep>& steps) {
        std::vector<std::pair<std::optional<std::string>, std::string>> result;
        for (const auto& step : steps) {
            std::string text;
            for (const auto& paragraph : step.paragraphs)
                text += (text.empty() ? "" : " ") + paragraph;
            result.emplace_back(step.title, text);
        }
        return result;
    };
    EXPECT_EQ(texts(read.steps), texts(draft.steps));
}

} // namespace
