#include "cuvo/structuring/RecipeStructurer.h"

#include "cuvo/platform/Text.h"
#include "cuvo/structuring/GeneratedRecipe.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace cuvo;

namespace {

// A model double: available or not, answering with content that the test makes.
class CannedModel final : public platform::LanguageModel {
public:
    explicit CannedModel(std::function<platform::JsonValue()> answer, bool available = true)
        : answer_(std::move(answer)), available_(available) {}

    void checkAvailable() const override {
        if (!available_)
            throw std::runtime_error("The language model server answered with status 404.");
    }
    platform::JsonValue respond(std::string_view instructions, std::string_view prompt,
                                const platform::GenerationSchema& schema,
                                bool includeSchemaInPrompt) const override {
        ++calls;
        lastInstructions = instructions;
        lastPrompt = prompt;
        lastSchemaName = schema.name;
        lastIncludedSchema = includeSchemaInPrompt;
        return answer_();
    }

    mutable int calls = 0;
    mutable std::string lastInstructions, lastPrompt, lastSchemaName;
    mutable bool lastIncludedSchema = false;

private:
    std::function<platform::JsonValue()> answer_;
    bool available_;
};

CannedModel answering(structuring::GeneratedRecipe recipe) {
    return CannedModel([recipe] { return recipe.content(); });
}

std::vector<document::TextLine> lines(std::initializer_list<const char*> texts) {
    std::vector<document::TextLine> result;
    for (const char* text : texts)
        result.push_back({text, true, 1.0});
    return result;
}

} // namespace

TEST(RecipeStructurer, NoModelOrAnUnavailableOneGivesNothingWithoutAsking) {
    structuring::RecipeStructurer::Outcome none =
        structuring::RecipeStructurer::structure(lines({"2 cups flour"}), nullptr);
    EXPECT_FALSE(none.draft);
    EXPECT_FALSE(none.failure) << "no model is no failure";

    CannedModel unavailable([] { return structuring::GeneratedRecipe{}.content(); }, false);
    structuring::RecipeStructurer::Outcome refused =
        structuring::RecipeStructurer::structure(lines({"2 cups flour"}), &unavailable);
    EXPECT_FALSE(refused.draft);
    EXPECT_EQ(refused.failure, (structuring::RecipeStructurer::Failure{
                                   "The language model server answered with status 404.", ""}));
    EXPECT_EQ(unavailable.calls, 0);
}

TEST(RecipeStructurer, SendsInstructionsPromptAndSchema) {
    structuring::GeneratedRecipe recipe;
    recipe.steps = {{{"Mix the flour and milk."}}};
    CannedModel model = answering(recipe);
    ASSERT_TRUE(structuring::RecipeStructurer::structure(
                    lines({"Pancakes", "Mix the flour and milk."}), &model)
                    .draft);
    EXPECT_EQ(model.lastPrompt, "Recipe text:\nPancakes\n\nMix the flour and milk.");
    EXPECT_EQ(model.lastInstructions, structuring::RecipeStructurer::instructions);
    EXPECT_EQ(platform::Text::characterCount(model.lastInstructions), 365u);
    EXPECT_EQ(model.lastSchemaName, "GeneratedRecipe");
    EXPECT_TRUE(model.lastIncludedSchema);
}

TEST(RecipeStructurer, TextIsCutTo9000Characters) {
    struct Case {
        std::size_t length, sent;
    } cases[] = {{9000, 9000}, {9001, 9000}};
    for (const Case& c : cases) {
        // "é" written as e + combining acute: one character, three bytes.
        std::string line;
        for (std::size_t i = 0; i < c.length; ++i)
            line += "e\xCC\x81";
        std::vector<document::TextLine> input{{line, true, 1.0}};
        EXPECT_EQ(platform::Text::characterCount(structuring::RecipeStructurer::prompt(input)),
                  structuring::RecipeStructurer::promptPrefix.size() + c.sent);
    }
}

TEST(RecipeStructurer, KeepsOnlyIngredientsFoundInShortSourceLines) {
    struct Case {
        const char* name;
        std::vector<document::TextLine> source;
        std::string ingredient;
        std::optional<std::string> kept;
    } cases[] = {
        {"same words, other punctuation and case", lines({"• 2 cups Flour,"}), "2 cups flour",
         "2 cups flour"},
        {"trimmed as the model wrote it", lines({"2 cups flour"}), "  2 cups flour\t",
         "2 cups flour"},
        {"only in a long method sentence",
         lines({"Whisk 2 cups flour with the milk and eggs until smooth."}), "2 cups flour",
         std::nullopt},
        {"not in the text", lines({"1 egg"}), "3 cups sugar", std::nullopt},
        {"punctuation only", lines({"—"}), " — ", std::nullopt},
        {"white space only", lines({"  "}), "   ", std::nullopt},
        // Normalised source lines of 27 and 28 characters against the limit 2 × 10 + 8.
        {"source line just short enough", lines({"2 cups flour, sifted twice or more"}),
         "2 cups flour", "2 cups flour"},
        {"source line one too long", lines({"2 cups flour, sifted thrice or more"}), "2 cups flour",
         std::nullopt},
    };
    for (const Case& c : cases) {
        structuring::GeneratedRecipe recipe;
        recipe.ingredients = {c.ingredient};
        recipe.steps = {{{"Bake."}}}; // keeps the draft when the ingredient goes
        CannedModel model = answering(recipe);
        std::optional<model::RecipeDraft> draft =
            structuring::RecipeStructurer::structure(c.source, &model).draft;
        ASSERT_TRUE(draft) << c.name;
        if (c.kept)
            EXPECT_EQ(draft->ingredients, std::vector<std::string>{*c.kept}) << c.name;
        else
            EXPECT_TRUE(draft->ingredients.empty()) << c.name;
    }
}

TEST(RecipeStructurer, StepNumbersAndEmptyParagraphsAreRemoved) {
    struct Case {
        std::string paragraph;
        std::optional<std::string> cleaned;
    } cases[] = {
        {"Step 2: Fold in the berries.", "Fold in the berries."},
        {"2) Bake.", "Bake."},
        {"10. Cool.", "Cool."},
        {"STEP3.Serve.", "Serve."},
        {"350 degrees", "350 degrees"},
        {"123. Too many digits", "123. Too many digits"},
        {"3.", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        structuring::GeneratedRecipe recipe;
        recipe.steps = {{{c.paragraph, "Then rest."}}, {{"4."}}};
        CannedModel model = answering(recipe);
        std::optional<model::RecipeDraft> draft =
            structuring::RecipeStructurer::structure(lines({"x"}), &model).draft;
        ASSERT_TRUE(draft) << c.paragraph;
        // The second step had only a number and is gone.
        ASSERT_EQ(draft->steps.size(), 1u) << c.paragraph;
        std::vector<std::string> expected{"Then rest."};
        if (c.cleaned)
            expected.insert(expected.begin(), *c.cleaned);
        EXPECT_EQ(draft->steps[0].paragraphs, expected) << c.paragraph;
        EXPECT_FALSE(draft->steps[0].title);
    }
}

TEST(RecipeStructurer, FieldsOfTheAnswerBecomeTheDraft) {
    structuring::GeneratedRecipe recipe{"Soup",      "Weekly Paper", "A. Cook",
                                        "Warming.",  "4 servings",   45,
                                        {"1 onion"}, {{{"Chop."}}}};
    CannedModel model = answering(recipe);
    std::optional<model::RecipeDraft> draft =
        structuring::RecipeStructurer::structure(lines({"1 onion"}), &model).draft;
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title, "Soup");
    EXPECT_EQ(draft->publisher, "Weekly Paper");
    EXPECT_EQ(draft->author, "A. Cook");
    EXPECT_EQ(draft->summary, "Warming.");
    EXPECT_EQ(draft->yield, "4 servings");
    EXPECT_EQ(draft->totalMinutes, 45);
    EXPECT_FALSE(draft->prepMinutes);
    EXPECT_FALSE(draft->cookMinutes);
    EXPECT_FALSE(draft->sourceURL);
    EXPECT_FALSE(draft->imageData);
    EXPECT_EQ(draft->ingredients, std::vector<std::string>{"1 onion"});

    for (std::int64_t minutes : {0, -5}) {
        recipe.totalMinutes = minutes;
        CannedModel noTime = answering(recipe);
        EXPECT_FALSE(structuring::RecipeStructurer::structure(lines({"1 onion"}), &noTime)
                         .draft->totalMinutes);
    }
}

TEST(RecipeStructurer, AnswersThatKeepNothingGiveNothingAndFailuresSayWhy) {
    using structuring::RecipeStructurer::Failure;
    // No ingredient survives and no step: nothing, but the model was used.
    structuring::GeneratedRecipe invented;
    invented.title = "Cake";
    invented.ingredients = {"1 kg caviar"};
    CannedModel inventing = answering(invented);
    structuring::RecipeStructurer::Outcome nothingKept =
        structuring::RecipeStructurer::structure(lines({"1 egg"}), &inventing);
    EXPECT_FALSE(nothingKept.draft);
    EXPECT_FALSE(nothingKept.failure);

    // Steps that all clean to nothing still count: the draft comes back without steps.
    structuring::GeneratedRecipe numbersOnly;
    numbersOnly.steps = {{{"1."}}, {{}}};
    CannedModel numbering = answering(numbersOnly);
    std::optional<model::RecipeDraft> draft =
        structuring::RecipeStructurer::structure(lines({"1 egg"}), &numbering).draft;
    ASSERT_TRUE(draft);
    EXPECT_TRUE(draft->steps.empty());

    platform::JsonValue missing = structuring::GeneratedRecipe{}.content();
    std::get<platform::JsonObject>(missing.value).erase("steps");
    platform::JsonValue mistyped = structuring::GeneratedRecipe{}.content();
    std::get<platform::JsonObject>(mistyped.value)["totalMinutes"] = "45";
    const std::string notARecipe(structuring::RecipeStructurer::notARecipe);
    struct Case {
        const char* name;
        std::function<platform::JsonValue()> answer;
        Failure failure;
    } cases[] = {
        {"the model's call fails",
         []() -> platform::JsonValue { throw std::runtime_error("The request timed out."); },
         {"The request timed out.", ""}},
        {"a property missing",
         [missing] { return missing; },
         {notARecipe, "The generated content lacks the property \"steps\"."}},
        {"a property of another type",
         [mistyped] { return mistyped; },
         {notARecipe, "The generated property \"totalMinutes\" is not an integer."}},
        {"not a record",
         [] { return platform::JsonValue("not a record"); },
         {notARecipe, "The generated content is not a record."}},
    };
    for (const Case& c : cases) {
        CannedModel failing(c.answer);
        structuring::RecipeStructurer::Outcome outcome =
            structuring::RecipeStructurer::structure(lines({"1 egg"}), &failing);
        EXPECT_FALSE(outcome.draft) << c.name;
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
    }
}
