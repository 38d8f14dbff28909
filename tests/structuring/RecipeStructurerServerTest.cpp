// The structurer against a chat-completions server on the loopback interface.

#include "cuvo/platform/OpenAICompatibleModel.h"
#include "cuvo/structuring/GeneratedRecipe.h"
#include "cuvo/structuring/RecipeStructurer.h"
#include "support/LoopbackServer.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace cuvo;

using testing_support::HttpReply;
using testing_support::LoopbackServer;

namespace {

std::string completion(const std::string& content) {
    return platform::Json::write(platform::JsonObject{
        {"choices",
         platform::JsonArray{platform::JsonObject{
             {"message", platform::JsonObject{{"role", "assistant"}, {"content", content}}}}}}});
}

HttpReply jsonReply(std::string body, int status = 200) {
    HttpReply reply = HttpReply::bytes(std::move(body), "application/json");
    reply.status = status;
    return reply;
}

const std::vector<document::TextLine> sourceLines{{"Berry Crumble", true, 2.0},
                                                  {"300 g berries", true, 1.0},
                                                  {"Bake for 30 minutes.", true, 1.0}};

std::string validContent() {
    structuring::GeneratedRecipe recipe;
    recipe.title = "Berry Crumble";
    recipe.ingredients = {"300 g berries"};
    recipe.steps = {{{"1. Bake for 30 minutes."}}};
    return platform::Json::write(recipe.content());
}

} // namespace

TEST(RecipeStructurerServer, CannedAnswers) {
    platform::JsonValue missing = *platform::Json::parse(validContent());
    std::get<platform::JsonObject>(missing.value).erase("ingredients");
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
        {"missing property", jsonReply(completion(platform::Json::write(missing))), false},
        {"HTTP 500", jsonReply(completion(validContent()), 500), false},
        {"too slow", slow, false},
        {"enormous answer", HttpReply::endlessBody(), false},
    };
    for (const Case& c : cases) {
        LoopbackServer server;
        server.on("/v1/models", jsonReply(R"({"data":[]})"));
        server.on("/v1/chat/completions", c.reply);
        platform::OpenAICompatibleModel model(server.url("/v1"), "", 2);
        auto start = std::chrono::steady_clock::now();
        std::optional<model::RecipeDraft> draft =
            structuring::RecipeStructurer::structure(sourceLines, &model);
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
    platform::OpenAICompatibleModel model(server.url("/v1"), "", 2); // no /models: 404
    EXPECT_FALSE(structuring::RecipeStructurer::structure(sourceLines, &model));
    EXPECT_TRUE(server.requests("/v1/chat/completions").empty());
}
