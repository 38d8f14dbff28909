/*
 * Tests that GeneratedRecipe describes itself to generation as a record schema and converts to and
 * from JSON content. The first test walks the schema's properties in their declared order,
 * checking each name, kind and description, then descends into the element schema of the steps
 * array. The second builds a recipe and checks that content() followed by fromContent() gives back
 * an equal value. It then changes one field of the content at a time to show which shapes
 * fromContent accepts and which make it throw std::runtime_error.
 */
#include "cuvo/structuring/GeneratedRecipe.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace cuvo;

TEST(GeneratedRecipe, SchemaNamesTypesAndDescriptionsInOrder) {
    const platform::GenerationSchema& schema = structuring::GeneratedRecipe::schema();
    EXPECT_EQ(schema.kind, platform::GenerationSchema::Kind::record);
    EXPECT_EQ(schema.name, "GeneratedRecipe");
    using K = platform::GenerationSchema::Kind;
    struct Expected {
        const char* name;
        K kind;
        const char* description;
    } expected[] = {
        {"title", K::string, "The recipe's name."},
        {"source", K::string, "Publication, website or cookbook the recipe is from, or empty."},
        {"author", K::string, "Author's name, or empty."},
        {"summary", K::string, "Short description or headnote copied from the text, or empty."},
        {"yield", K::string, "Yield or servings, e.g. \"4 servings\", or empty."},
        {"totalMinutes", K::integer, "Total time in minutes, or 0 if not stated."},
        {"ingredients", K::array,
         "Every ingredient line copied exactly as written, including its amount and unit."},
        {"steps", K::array, "The numbered steps of the method, in order."},
    };
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of properties.
    ASSERT_EQ(schema.properties.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(schema.properties[i].name, expected[i].name);
        EXPECT_EQ(schema.properties[i].type.kind, expected[i].kind);
        EXPECT_EQ(schema.properties[i].description, expected[i].description);
    }
    // Index 7 is "steps", the last entry of expected; its elements pointer gives the schema each
    // step must follow.
    const platform::GenerationSchema& step = *schema.properties[7].type.elements;
    EXPECT_EQ(step.name, "GeneratedStep");
    ASSERT_EQ(step.properties.size(), 1u);
    EXPECT_EQ(step.properties[0].name, "paragraphs");
    EXPECT_EQ(step.properties[0].description,
              "The step's text, copied exactly, split into its paragraphs.");
    // paragraphs is itself an array whose elements are plain strings.
    EXPECT_EQ(step.properties[0].type.elements->kind, K::string);
}

TEST(GeneratedRecipe, ContentRoundTripsAndMismatchesFail) {
    // Arguments follow the schema order, so totalMinutes is 30; the triple braces build one step
    // holding two paragraphs.
    structuring::GeneratedRecipe recipe{"Soup", "Paper", "Ann",      "Hot.",
                                        "2",    30,      {"1 leek"}, {{{"Chop.", "Stir."}}}};
    EXPECT_EQ(structuring::GeneratedRecipe::fromContent(recipe.content()), recipe);

    // A whole number written with a fraction part is still an integer in JSON.
    platform::JsonValue wholeNumber = recipe.content();
    // 30.0 is stored as a double, yet fromContent reads it as the integer 30 because it has no
    // fraction part; 30.5 below throws.
    std::get<platform::JsonObject>(wholeNumber.value)["totalMinutes"] = 30.0;
    EXPECT_EQ(structuring::GeneratedRecipe::fromContent(wholeNumber).totalMinutes, 30);

    // Returns a fresh copy of the valid content with key replaced by value, or erased when value
    // is nullopt, so each wrong entry differs in one field only.
    auto changed = [&](const char* key, std::optional<platform::JsonValue> value) {
        platform::JsonValue content = recipe.content();
        auto& object = std::get<platform::JsonObject>(content.value);
        if (value)
            object[key] = *value;
        else
            object.erase(key);
        return content;
    };
    // steps stays an array of objects, but each object uses a "text" key instead of "paragraphs".
    platform::JsonValue badStep = recipe.content();
    std::get<platform::JsonObject>(badStep.value)["steps"] =
        platform::JsonArray{platform::JsonObject{{"text", "Chop."}}};
    // Cases cover a missing field, null, a fractional or string integer, ingredients that are not
    // an array of strings, a step that is not an object, and a top-level array instead of an
    // object.
    const platform::JsonValue wrong[] = {
        changed("title", std::nullopt),
        changed("title", platform::JsonValue(nullptr)),
        changed("totalMinutes", platform::JsonValue(30.5)),
        changed("totalMinutes", platform::JsonValue("30")),
        changed("ingredients", platform::JsonValue("1 leek")),
        changed("ingredients", platform::JsonArray{platform::JsonValue(1)}),
        changed("steps", platform::JsonArray{platform::JsonValue("Chop.")}),
        badStep,
        platform::JsonValue(platform::JsonArray{}),
    };
    // The streamed JSON text shows which case failed.
    for (const platform::JsonValue& content : wrong)
        EXPECT_THROW(structuring::GeneratedRecipe::fromContent(content), std::runtime_error)
            << platform::Json::write(content);
}
