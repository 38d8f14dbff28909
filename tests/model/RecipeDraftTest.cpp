#include "model/RecipeDraft.h"

#include "platform/Json.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace {

RecipeDraft draftWithIngredients(std::size_t count) {
    RecipeDraft draft;
    for (std::size_t i = 0; i < count; ++i)
        draft.ingredients.push_back("ingredient " + std::to_string(i));
    return draft;
}

RecipeDraft fullDraft() {
    RecipeDraft draft;
    draft.title = "Tarte fine";
    draft.author = "A. Cook";
    draft.publisher = "Example Kitchen";
    draft.summary = "Crisp & light / with \"quotes\"";
    draft.sourceURL = Url::parse("https://example.com/tarte?x=1&y=2");
    draft.imageURL = Url::parse("https://example.com/img/tarte.jpg");
    draft.imageData = std::string("\xFF\xD8\xFF\0\x01jpeg", 9);
    draft.yield = "4 servings";
    draft.prepMinutes = 0;
    draft.cookMinutes = 25;
    draft.totalMinutes = -1;
    draft.ingredients = {"2 apples", ""};
    draft.steps = {RecipeStep(std::nullopt, {"Roll out the pastry."}),
                   RecipeStep("Bake", {"Bake for 25 minutes.", "Serve warm."})};
    return draft;
}

JsonObject objectOf(const std::string& json) {
    return *json::parse(json)->asObject();
}

std::string withMember(const std::string& json, const std::string& key, JsonValue value) {
    JsonObject object = objectOf(json);
    object[key] = std::move(value);
    return json::write(JsonValue(object));
}

std::string withoutMember(const std::string& json, const std::string& key) {
    JsonObject object = objectOf(json);
    object.erase(key);
    return json::write(JsonValue(object));
}

} // namespace

TEST(RecipeDraft, Completeness) {
    RecipeDraft draft;
    EXPECT_FALSE(draft.isComplete());
    draft.title = "Soup";
    draft.ingredients = {"water"};
    EXPECT_FALSE(draft.isComplete());
    draft.steps = {RecipeStep(std::nullopt, {"Boil."})};
    EXPECT_TRUE(draft.isComplete());

    RecipeDraft blanks;
    blanks.title = "   ";
    blanks.ingredients = {""};
    blanks.steps = {RecipeStep(std::nullopt, {})};
    EXPECT_TRUE(blanks.isComplete());
    blanks.title = "";
    EXPECT_FALSE(blanks.isComplete());
}

TEST(RecipeDraft, MergeTakesTextsAndTimesOnlyWhereMissing) {
    RecipeDraft a, b;
    b.title = "B title";
    b.author = "B author";
    b.summary = "B summary";
    b.yield = "2";
    b.prepMinutes = 15;
    b.cookMinutes = 30;
    a.author = " ";
    a.prepMinutes = 0;
    RecipeDraft merged = a.merged(b);
    EXPECT_EQ(merged.title, "B title");
    EXPECT_EQ(merged.author, " "); // a blank is a value
    EXPECT_EQ(merged.summary, "B summary");
    EXPECT_EQ(merged.yield, "2");
    EXPECT_EQ(merged.prepMinutes, 0); // a present value wins, whatever it is
    EXPECT_EQ(merged.cookMinutes, 30);
    EXPECT_FALSE(merged.totalMinutes);
    EXPECT_EQ(merged.publisher, "");
}

TEST(RecipeDraft, MergeTakesIngredientListsWhole) {
    struct Case {
        std::size_t own, other;
        bool takesOther;
    };
    const Case cases[] = {{0, 1, false}, {0, 2, true}, {2, 5, false}, {1, 4, true},
                          {3, 3, false}, {2, 6, true}, {5, 0, false}};
    for (const auto& c : cases) {
        RecipeDraft a = draftWithIngredients(c.own);
        RecipeDraft b = draftWithIngredients(c.other);
        for (auto& line : b.ingredients)
            line += " (b)";
        const auto merged = a.merged(b);
        EXPECT_EQ(merged.ingredients, c.takesOther ? b.ingredients : a.ingredients)
            << c.own << " over " << c.other;
    }
}

TEST(RecipeDraft, MergeKeepsOwnStepsAndAddressesAndImage) {
    RecipeDraft a, b = fullDraft();
    a.steps = {RecipeStep(std::nullopt, {"only"})};
    for (int i = 0; i < 10; ++i)
        b.steps.push_back(RecipeStep(std::nullopt, {"b step"}));
    RecipeDraft merged = a.merged(b);
    EXPECT_EQ(merged.steps, a.steps);
    EXPECT_FALSE(merged.imageData);
    EXPECT_FALSE(merged.sourceURL);
    EXPECT_FALSE(merged.imageURL);

    RecipeDraft empty;
    merged = empty.merged(b);
    EXPECT_EQ(merged.steps, b.steps); // taken whole, ids kept
    // Neither input changes.
    EXPECT_TRUE(empty == RecipeDraft());
    EXPECT_TRUE(b.steps.size() == 12);
}

TEST(RecipeDraft, EqualityUsesCanonicalEquivalence) {
    RecipeDraft a = fullDraft();
    RecipeDraft copy = a;
    EXPECT_TRUE(a == copy);
    copy.title = "Cre\xCC\x80me";
    a.title = "Cr\xC3\xA8me";
    EXPECT_TRUE(a == copy);
    copy.ingredients[0] = "2 pommes";
    EXPECT_FALSE(a == copy);

    RecipeDraft withImage = fullDraft(), withoutImage = withImage;
    withoutImage.imageData.reset();
    EXPECT_FALSE(withImage == withoutImage);
    RecipeDraft zero, absent;
    zero.prepMinutes = 0;
    EXPECT_FALSE(zero == absent);
}

TEST(RecipeStep, IdentityEqualityAndHash) {
    RecipeStep one("Mix", {"Stir well."});
    RecipeStep two("Mix", {"Stir well."});
    EXPECT_FALSE(one == two); // made separately: different ids
    RecipeStep copy = one;
    EXPECT_TRUE(one == copy);
    copy.paragraphs[0] = "Stir well.";
    copy.title = "Mi\xCC\x88x"; // different text under the same id
    EXPECT_FALSE(one == copy);

    RecipeStep precomposed = one, decomposed = one;
    precomposed.paragraphs = {"Saut\xC3\xA9"};
    decomposed.paragraphs = {"Saute\xCC\x81"};
    EXPECT_TRUE(precomposed == decomposed);
    std::hash<RecipeStep> hash;
    EXPECT_EQ(hash(precomposed), hash(decomposed));

    RecipeStep untitled = one;
    untitled.title.reset();
    EXPECT_FALSE(untitled == one);
    std::unordered_set<RecipeStep> set{one, two, copy, precomposed, decomposed};
    EXPECT_EQ(set.size(), 4u);
}

TEST(RecipeJSON, WritesOptionalKeysOnlyWhenPresent) {
    RecipeDraft empty;
    JsonObject object = objectOf(RecipeJSON::write(empty));
    std::vector<std::string> keys;
    for (const auto& [key, value] : object)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"author", "ingredients", "publisher", "steps",
                                              "summary", "title", "yield"}));
    EXPECT_EQ(object["ingredients"], JsonValue(JsonArray{}));

    const RecipeDraft full = fullDraft();
    object = objectOf(RecipeJSON::write(full));
    EXPECT_EQ(object.size(), 13u);
    EXPECT_EQ(object["prepMinutes"], JsonValue(0));
    EXPECT_EQ(object["imageData"], JsonValue(std::string("/9j/AAFqcGVn")));
    EXPECT_EQ(object["sourceURL"], JsonValue(std::string("https://example.com/tarte?x=1&y=2")));
    const JsonArray& steps = *object["steps"].asArray();
    EXPECT_EQ(steps[0].member("title"), nullptr);
    EXPECT_EQ(*steps[0].member("id")->asString(), full.steps[0].id.string());
    EXPECT_EQ(*steps[1].member("title")->asString(), "Bake");
}

TEST(RecipeJSON, WritesCompactText) {
    RecipeDraft draft;
    draft.title = "Soup";
    draft.cookMinutes = 20;
    draft.ingredients = {"water", "salt"};
    RecipeStep step(std::nullopt, {"Boil."});
    step.id = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    draft.steps = {step};
    EXPECT_EQ(RecipeJSON::write(draft),
              R"({"author":"","cookMinutes":20,"ingredients":["water","salt"],"publisher":"",)"
              R"("steps":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","paragraphs":["Boil."]}],)"
              R"("summary":"","title":"Soup","yield":""})");
}

TEST(RecipeJSON, RoundTripKeepsEverythingAndStepIds) {
    const RecipeDraft draft = fullDraft();
    auto read = RecipeJSON::read(RecipeJSON::write(draft));
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == draft);
    EXPECT_EQ(read->steps[0].id, draft.steps[0].id);
    EXPECT_FALSE(read->steps[0].title);
    EXPECT_EQ(read->prepMinutes, 0);

    auto empty = RecipeJSON::read(RecipeJSON::write(RecipeDraft()));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(*empty == RecipeDraft());
}

TEST(RecipeJSON, ReadingToleratesNullsUnknownKeysAndLowerCaseIds) {
    const RecipeDraft original = fullDraft();
    const std::string base = RecipeJSON::write(original);
    std::string text = withMember(base, "imageURL", JsonValue(nullptr));
    text = withMember(text, "cookMinutes", JsonValue(nullptr));
    text = withMember(text, "extra", JsonValue(JsonArray{JsonValue(1)}));
    text = withMember(text, "totalMinutes", JsonValue(90.0));
    JsonObject object = objectOf(text);
    JsonArray steps = *object["steps"].asArray();
    JsonObject step = *steps[0].asObject();
    std::string id = *step["id"].asString();
    for (char& c : id)
        c = static_cast<char>(std::tolower(c));
    step["id"] = id;
    step["title"] = nullptr;
    steps[0] = step;
    object["steps"] = steps;
    auto read = RecipeJSON::read(json::write(JsonValue(object)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->steps[1].id, original.steps[1].id);
    EXPECT_FALSE(read->imageURL);
    EXPECT_FALSE(read->cookMinutes);
    EXPECT_EQ(read->totalMinutes, 90);
    EXPECT_EQ(read->steps[0].id.string(), Uuid::parse(id)->string());
    EXPECT_FALSE(read->steps[0].title);
    EXPECT_EQ(read->imageData, original.imageData);
}

TEST(RecipeJSON, ReadingFailsOnAnyBadRequiredOrTypedValue) {
    const std::string base = RecipeJSON::write(fullDraft());
    struct Case {
        const char* what;
        std::string json;
    };
    std::vector<Case> cases;
    for (const char* key :
         {"title", "author", "publisher", "summary", "yield", "ingredients", "steps"}) {
        cases.push_back({key, withoutMember(base, key)});
        cases.push_back({key, withMember(base, key, JsonValue(nullptr))});
    }
    cases.push_back({"title as number", withMember(base, "title", JsonValue(1))});
    cases.push_back({"yield as number", withMember(base, "yield", JsonValue(4))});
    cases.push_back(
        {"ingredient not a string",
         withMember(base, "ingredients", JsonValue(JsonArray{JsonValue("a"), JsonValue(2)}))});
    cases.push_back({"ingredients as string", withMember(base, "ingredients", JsonValue("a"))});
    cases.push_back({"bad URL", withMember(base, "sourceURL", JsonValue("not a url"))});
    cases.push_back({"empty URL", withMember(base, "imageURL", JsonValue(""))});
    cases.push_back({"URL as number", withMember(base, "imageURL", JsonValue(3))});
    cases.push_back({"bad Base64", withMember(base, "imageData", JsonValue("abc"))});
    cases.push_back(
        {"Base64 with line break", withMember(base, "imageData", JsonValue("Zm9v\nYmFy"))});
    cases.push_back({"minutes as text", withMember(base, "prepMinutes", JsonValue("10"))});
    cases.push_back({"minutes with fraction", withMember(base, "prepMinutes", JsonValue(1.5))});
    cases.push_back({"minutes as boolean", withMember(base, "prepMinutes", JsonValue(true))});
    cases.push_back({"minutes out of range",
                     withMember(base, "prepMinutes", JsonValue(18446744073709551615.0))});
    auto withStep = [&](JsonValue step) {
        return withMember(base, "steps", JsonValue(JsonArray{std::move(step)}));
    };
    const std::string goodId = Uuid().string();
    cases.push_back({"step not an object", withStep(JsonValue("step"))});
    cases.push_back({"step without id", withStep(JsonObject{{"paragraphs", JsonArray{}}})});
    cases.push_back(
        {"step with bad id", withStep(JsonObject{{"id", "12345"}, {"paragraphs", JsonArray{}}})});
    cases.push_back({"step without paragraphs", withStep(JsonObject{{"id", goodId}})});
    cases.push_back(
        {"step title as number",
         withStep(JsonObject{{"id", goodId}, {"title", 1}, {"paragraphs", JsonArray{}}})});
    cases.push_back({"not an object", "[]"});
    cases.push_back({"not JSON", "{"});
    for (const auto& c : cases)
        EXPECT_FALSE(RecipeJSON::read(c.json)) << c.what << ": " << c.json;

    // The same step shapes with good values do read.
    EXPECT_TRUE(
        RecipeJSON::read(withStep(JsonObject{{"id", goodId}, {"paragraphs", JsonArray{}}})));
}
