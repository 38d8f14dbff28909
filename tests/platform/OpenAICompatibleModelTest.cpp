#include "cuvo/platform/OpenAICompatibleModel.h"

#include "support/LoopbackServer.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace cuvo;

using testing_support::HttpReply;
using testing_support::LoopbackServer;

namespace {

std::string completion(const std::string& content) {
    platform::JsonValue envelope = platform::JsonObject{
        {"object", "chat.completion"},
        {"choices",
         platform::JsonArray{platform::JsonObject{
             {"index", 0},
             {"finish_reason", "stop"},
             {"message", platform::JsonObject{{"role", "assistant"}, {"content", content}}}}}}};
    return platform::Json::write(envelope);
}

HttpReply jsonReply(std::string body, int status = 200) {
    HttpReply reply = HttpReply::bytes(std::move(body), "application/json");
    reply.status = status;
    return reply;
}

platform::GenerationSchema noteSchema() {
    using S = platform::GenerationSchema;
    return S::record("Note", {{"text", "The note.", S::string()},
                              {"count", "How many.", S::integer()},
                              {"items", "Some items.",
                               S::array(S::record("Item", {{"name", "A name.", S::string()}}))}});
}

} // namespace

TEST(OpenAICompatibleModel, SendsOneChatCompletionWithTheSchema) {
    LoopbackServer server;
    server.on("/v1/chat/completions",
              jsonReply(completion(R"({"text":"hi","count":2,"items":[]})")));
    platform::OpenAICompatibleModel model(server.url("/v1/"), "tiny-model");

    platform::JsonValue content = model.respond("Be brief.", "Say hi.", noteSchema(), true);
    EXPECT_EQ(content, *platform::Json::parse(R"({"text":"hi","count":2,"items":[]})"));

    std::vector<testing_support::HttpRequest> requests = server.requests("/v1/chat/completions");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    std::optional<platform::JsonValue> body = platform::Json::parse(requests[0].body);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body->member("model")->asString(), "tiny-model");
    const platform::JsonArray& messages = *body->member("messages")->asArray();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(*messages[0].member("role")->asString(), "system");
    EXPECT_EQ(*messages[0].member("content")->asString(), "Be brief.");
    EXPECT_EQ(*messages[1].member("role")->asString(), "user");
    const std::string& user = *messages[1].member("content")->asString();
    EXPECT_EQ(user.rfind("Say hi.\n\n", 0), 0u) << user;
    EXPECT_NE(user.find(platform::OpenAICompatibleModel::jsonSchema(noteSchema())),
              std::string::npos);
    // No sampling options are set: the server's defaults apply.
    EXPECT_FALSE(body->member("temperature"));
    EXPECT_FALSE(body->member("max_tokens"));

    const platform::JsonValue& format = *body->member("response_format");
    EXPECT_EQ(*format.member("type")->asString(), "json_schema");
    const platform::JsonValue& schema = *format.member("json_schema")->member("schema");
    EXPECT_EQ(*schema.member("title")->asString(), "Note");
    EXPECT_EQ(*schema.member("properties")->member("count")->member("type")->asString(), "integer");
    EXPECT_EQ(*schema.member("properties")->member("text")->member("description")->asString(),
              "The note.");
    const platform::JsonValue& items = *schema.member("properties")->member("items");
    EXPECT_EQ(*items.member("items")->member("title")->asString(), "Item");
    EXPECT_EQ(*schema.member("required"),
              (platform::JsonValue(platform::JsonArray{"text", "count", "items"})));
    EXPECT_EQ(*schema.member("additionalProperties")->asBool(), false);

    // Without the schema in the prompt, the prompt goes alone; without a name, none is sent.
    platform::OpenAICompatibleModel unnamed(server.url("/v1"), "");
    unnamed.respond("Be brief.", "Say hi.", noteSchema(), false);
    std::optional<platform::JsonValue> second =
        platform::Json::parse(server.requests("/v1/chat/completions")[1].body);
    EXPECT_FALSE(second->member("model"));
    EXPECT_EQ(*(*second->member("messages")->asArray())[1].member("content")->asString(),
              "Say hi.");
}

TEST(OpenAICompatibleModel, JsonSchemaKeepsThePropertyOrder) {
    std::string schema = platform::OpenAICompatibleModel::jsonSchema(noteSchema());
    EXPECT_LT(schema.find("\"text\""), schema.find("\"count\""));
    EXPECT_LT(schema.find("\"count\""), schema.find("\"items\""));
}

TEST(OpenAICompatibleModel, AvailableWhenTheServerListsItsModelsElseSaysWhyNot) {
    LoopbackServer server;
    server.on("/v1/models", jsonReply(R"({"object":"list","data":[]})"));
    EXPECT_NO_THROW(platform::OpenAICompatibleModel(server.url("/v1"), "").checkAvailable());

    LoopbackServer silent;
    silent.on("/v1/models", HttpReply::silent());
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(testing_support::closedPort()) + "/v1";
    struct Case {
        std::string address;
        const char* reason;
    } cases[] = {
        {server.url("/elsewhere"), "The language model server answered with status 404."},
        {"file:///etc", "The language model’s address is not a web address."},
        {"not an address", "The language model’s address is not a web address."},
        {closed, "Couldn’t connect to the server."},
        {silent.url("/v1"), "The request timed out."},
    };
    for (const Case& c : cases) {
        try {
            platform::OpenAICompatibleModel(c.address, "", 1).checkAvailable();
            ADD_FAILURE() << c.address << " is available";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.reason) << c.address;
        }
    }
}

TEST(OpenAICompatibleModel, NamedOnlyByOptionOrEnvironment) {
    unsetenv("CUVO_LANGUAGE_MODEL_URL");
    unsetenv("CUVO_LANGUAGE_MODEL");
    EXPECT_FALSE(platform::namedLanguageModel());
    EXPECT_FALSE(platform::namedLanguageModel(std::string()));

    LoopbackServer server;
    server.on("/v1/chat/completions", jsonReply(completion(R"({"text":"","count":0,"items":[]})")));
    setenv("CUVO_LANGUAGE_MODEL_URL", server.url("/v1").c_str(), 1);
    setenv("CUVO_LANGUAGE_MODEL", "from-environment", 1);
    std::shared_ptr<const platform::LanguageModel> fromEnvironment = platform::namedLanguageModel();
    ASSERT_TRUE(fromEnvironment);
    fromEnvironment->respond("", "", noteSchema(), false);
    // The option wins over the environment.
    platform::namedLanguageModel(server.url("/v1"), std::string("from-option"))
        ->respond("", "", noteSchema(), false);
    EXPECT_FALSE(platform::namedLanguageModel(std::string("")));
    unsetenv("CUVO_LANGUAGE_MODEL_URL");
    unsetenv("CUVO_LANGUAGE_MODEL");

    auto requests = server.requests("/v1/chat/completions");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(*platform::Json::parse(requests[0].body)->member("model")->asString(),
              "from-environment");
    EXPECT_EQ(*platform::Json::parse(requests[1].body)->member("model")->asString(), "from-option");
}
