// The structurer against a chat-completions server on the loopback interface.

#include "platform/OpenAICompatibleModel.h"
#include "structuring/GeneratedRecipe.h"
#include "structuring/RecipeStructurer.h"
#include "support/LoopbackServer.h"

#include <chrono>
#include <gtest/gtest.h>

using testing_support::HttpReply;
using testing_support::LoopbackServer;

namespace {

std::string completion(const std::string& content) {
    return json::write(JsonObject{
        {"choices", JsonArray{JsonObject{
                        {"message", JsonObject{{"role", "assistant"}, {"content", content}}}}}}});
}

HttpReply jsonReply(std::string body, int status = 200) {
    HttpReply reply = HttpReply::bytes(std::move(body), "application/json");
    reply.status = status;
    return reply;
}

const std::vector<TextLine> sourceLines{{"Berry Crumble", true, 2.0},
                                        {"300 g berries", true, 1.0},
                                        {"Bake for 30 minutes.", true, 1.0}};

std::string validContent() {
    GeneratedRecipe recipe;
    recipe.title = "Berry Crumble";
    recipe.ingredients = {"300 g berries"};
    recipe.steps = {{{"1. Bake for 30 minutes."}}};
    return json::write(recipe.content());
}

} // namespace

TEST(RecipeStructurerServer, CannedAnswers) {
    JsonValue missing = *json::parse(validContent());
    std::get<JsonObject>(missing.value).erase("ingredients");
    HttpReply slow = jsonReply(completion(validContent()));
    slow.delay = std::chrono::seconds(4);

    struct Case {
        const char* name;
        HttpReply reply;
        bool structured;
    } cases[] = {
        {"valid", jsonReply(completion(validContent())), true},
        {"content is not JSON", jsonReply(completion("{\"title\": \"Berry")), false},
        {"envelope is not JSON", jsonReply("<html>busy</html>"), false},
        {"no choices", jsonReply(R"({"choices":[]})"), false},
        {"missing property", jsonReply(completion(json::write(missing))), false},
        {"HTTP 500", jsonReply(completion(validContent()), 500), false},
        {"too slow", slow, false},
        {"enormous answer", HttpReply::endlessBody(), false},
    };
    for (const Case& c : cases) {
        LoopbackServer server;
        server.on("/v1/models", jsonReply(R"({"data":[]})"));
        server.on("/v1/chat/completions", c.reply);
        OpenAICompatibleModel model(server.url("/v1"), "", 2);
        auto start = std::chrono::steady_clock::now();
        std::optional<RecipeDraft> draft = RecipeStructurer::structure(sourceLines, &model);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.name;
        EXPECT_EQ(draft.has_value(), c.structured) << c.name;
        if (draft) {
            EXPECT_EQ(draft->title, "Berry Crumble");
            EXPECT_EQ(draft->ingredients, std::vector<std::string>{"300 g berries"});
            ASSERT_EQ(draft->steps.size(), 1u);
            EXPECT_EQ(draft->steps[0].paragraphs, std::vector<std::string>{"Bake for 30 minutes."});
        }
    }
}

TEST(RecipeStructurerServer, UnavailableServerIsNotAskedToGenerate) {
    LoopbackServer server;
    server.on("/v1/chat/completions", jsonReply(completion(validContent())));
    OpenAICompatibleModel model(server.url("/v1"), "", 2); // no /models: 404
    EXPECT_FALSE(RecipeStructurer::structure(sourceLines, &model));
    EXPECT_TRUE(server.requests("/v1/chat/completions").empty());
}
