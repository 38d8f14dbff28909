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
    const std::string notARecipe(structuring::RecipeStructurer::notARecipe);

    struct Case {
        const char* name;
        HttpReply reply;
        std::optional<std::string> failure; // the reason given; nothing when structured
    } cases[] = {
        {"valid", jsonReply(completion(validContent())), std::nullopt},
        {"content is not JSON", jsonReply(completion("{\"title\": \"Berry")),
         "The language model’s content is not a JSON object."},
        {"envelope is not JSON", jsonReply("<html>busy</html>"),
         "The language model’s answer is not JSON."},
        {"no choices", jsonReply(R"({"choices":[]})"),
         "The language model’s answer has no choice."},
        {"missing property", jsonReply(completion(platform::Json::write(missing))), notARecipe},
        {"HTTP 500", jsonReply(completion(validContent()), 500),
         "The language model server answered with status 500."},
        {"too slow", slow, "The request timed out."},
        {"enormous answer", HttpReply::endlessBody(), "The response is larger than 1 MB."},
    };
    for (const Case& c : cases) {
        LoopbackServer server;
        server.on("/v1/models", jsonReply(R"({"data":[]})"));
        server.on("/v1/chat/completions", c.reply);
        platform::OpenAICompatibleModel model(server.url("/v1"), "", 2);
        auto start = std::chrono::steady_clock::now();
        structuring::RecipeStructurer::Outcome outcome =
            structuring::RecipeStructurer::structure(sourceLines, &model);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.name;
        EXPECT_EQ(outcome.draft.has_value(), !c.failure) << c.name;
        EXPECT_EQ(outcome.failure ? std::optional(outcome.failure->reason) : std::nullopt,
                  c.failure)
            << c.name;
        if (outcome.draft) {
            const model::RecipeDraft& draft = *outcome.draft;
            EXPECT_EQ(draft.title, "Berry Crumble");
            EXPECT_EQ(draft.ingredients, std::vector<std::string>{"300 g berries"});
            ASSERT_EQ(draft.steps.size(), 1u);
            EXPECT_EQ(draft.steps[0].paragraphs, std::vector<std::string>{"Bake for 30 minutes."});
        }
    }
}

// A server that refuses, hangs or has no model list is not asked to generate, and says why.
TEST(RecipeStructurerServer, UnavailableServerIsNotAskedToGenerate) {
    LoopbackServer server;
    server.on("/v1/chat/completions", jsonReply(completion(validContent())));
    server.on("/hanging/models", HttpReply::silent());
    server.on("/hanging/chat/completions", jsonReply(completion(validContent())));
    struct Case {
        std::string address;
        const char* reason;
        const char* detail; // a part of the transport's own text; empty where there is none
    } cases[] = {
        {server.url("/v1"), "The language model server answered with status 404.", ""},
        {"http://127.0.0.1:" + std::to_string(testing_support::closedPort()) + "/v1",
         "Couldn’t connect to the server.", "Failed to connect"},
        {server.url("/hanging"), "The request timed out.", "Operation"},
    };
    for (const Case& c : cases) {
        platform::OpenAICompatibleModel model(c.address, "", 1);
        structuring::RecipeStructurer::Outcome outcome =
            structuring::RecipeStructurer::structure(sourceLines, &model);
        EXPECT_FALSE(outcome.draft) << c.address;
        ASSERT_TRUE(outcome.failure) << c.address;
        EXPECT_EQ(outcome.failure->reason, c.reason) << c.address;
        if (*c.detail)
            EXPECT_NE(outcome.failure->detail.find(c.detail), std::string::npos)
                << outcome.failure->detail;
        else
            EXPECT_EQ(outcome.failure->detail, "") << c.address;
    }
    EXPECT_TRUE(server.requests("/v1/chat/completions").empty());
    EXPECT_TRUE(server.requests("/hanging/chat/completions").empty());
}
