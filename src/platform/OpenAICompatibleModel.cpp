#include "cuvo/platform/OpenAICompatibleModel.h"

#include "cuvo/platform/Http.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace cuvo::platform {

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view schemaPromptIntroduction =
    "\n\nRespond with a JSON object that follows this JSON schema:\n";

// A JSON Schema of the generation schema, properties in their declared order (the model reads
// them in that order). Every property is required and no other is allowed.
OrderedJson schemaJson(const GenerationSchema& schema) {
    switch (schema.kind) {
    case GenerationSchema::Kind::string:
        return {{"type", "string"}};
    case GenerationSchema::Kind::integer:
        return {{"type", "integer"}};
    case GenerationSchema::Kind::array:
        return {{"type", "array"},
                {"items", schema.elements ? schemaJson(*schema.elements) : OrderedJson::object()}};
    case GenerationSchema::Kind::record: {
        OrderedJson properties = OrderedJson::object();
        OrderedJson required = OrderedJson::array();
        for (const GenerationSchema::Property& property : schema.properties) {
            OrderedJson type = schemaJson(property.type);
            type["description"] = property.description;
            properties[property.name] = std::move(type);
            required.push_back(property.name);
        }
        return {{"type", "object"},
                {"title", schema.name},
                {"properties", std::move(properties)},
                {"required", std::move(required)},
                {"additionalProperties", false}};
    }
    }
    return OrderedJson::object();
}

constexpr const char* notAWebAddress = "The language model’s address is not a web address.";

std::string answeredWithStatus(long status) {
    return "The language model server answered with status " + std::to_string(status) + ".";
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

OpenAICompatibleModel::OpenAICompatibleModel(std::string baseURL, std::string modelName,
                                             double timeoutSeconds)
    : baseURL_(std::move(baseURL)), modelName_(std::move(modelName)),
      timeoutSeconds_(timeoutSeconds) {
    while (!baseURL_.empty() && baseURL_.back() == '/')
        baseURL_.pop_back();
}

std::string OpenAICompatibleModel::endpoint(std::string_view path) const {
    return baseURL_ + "/" + std::string(path);
}

std::string OpenAICompatibleModel::jsonSchema(const GenerationSchema& schema) {
    return schemaJson(schema).dump();
}

void OpenAICompatibleModel::checkAvailable() const {
    std::optional<Url> url = Url::parse(endpoint("models"));
    if (!url || !url->isWebAddress())
        throw std::runtime_error(notAWebAddress);
    Http::Response response = Http::get(*url, {{"Accept", "application/json"}},
                                        std::min(availabilityTimeoutSeconds, timeoutSeconds_));
    if (response.status < 200 || response.status >= 300)
        throw std::runtime_error(answeredWithStatus(response.status));
}

JsonValue OpenAICompatibleModel::respond(std::string_view instructions, std::string_view prompt,
                                         const GenerationSchema& schema,
                                         bool includeSchemaInPrompt) const {
    std::optional<Url> url = Url::parse(endpoint("chat/completions"));
    if (!url || !url->isWebAddress())
        throw std::runtime_error(notAWebAddress);

    std::string userMessage(prompt);
    if (includeSchemaInPrompt)
        userMessage += std::string(schemaPromptIntroduction) + jsonSchema(schema);

    OrderedJson request = OrderedJson::object();
    if (!modelName_.empty())
        request["model"] = modelName_;
    request["messages"] =
        OrderedJson::array({OrderedJson{{"role", "system"}, {"content", std::string(instructions)}},
                            OrderedJson{{"role", "user"}, {"content", userMessage}}});
    request["response_format"] = {
        {"type", "json_schema"},
        {"json_schema", {{"name", schema.name}, {"strict", true}, {"schema", schemaJson(schema)}}}};
    request["stream"] = false;

    Http::Response response =
        Http::post(*url, {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
                   request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                   timeoutSeconds_, maximumAnswerBytes);
    if (response.status < 200 || response.status >= 300)
        throw std::runtime_error(answeredWithStatus(response.status));

    // The envelope: choices[0].message.content holds the generated JSON as text.
    OrderedJson envelope = OrderedJson::parse(response.body, nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object())
        throw std::runtime_error("The language model’s answer is not JSON.");
    auto choices = envelope.find("choices");
    if (choices == envelope.end() || !choices->is_array() || choices->empty() ||
        !(*choices)[0].is_object())
        throw std::runtime_error("The language model’s answer has no choice.");
    const OrderedJson& choice = (*choices)[0];
    auto message = choice.find("message");
    if (message == choice.end() || !message->is_object())
        throw std::runtime_error("The language model’s answer has no message.");
    auto content = message->find("content");
    if (content == message->end() || !content->is_string())
        throw std::runtime_error("The language model’s answer has no content.");

    std::optional<JsonValue> generated = Json::parse(content->get_ref<const std::string&>());
    if (!generated || !generated->asObject())
        throw std::runtime_error("The language model’s content is not a JSON object.");
    return *generated;
}

std::shared_ptr<const LanguageModel> namedLanguageModel(std::optional<std::string> serverURL,
                                                        std::optional<std::string> modelName) {
    std::string url = serverURL ? *serverURL : environment("CUVO_LANGUAGE_MODEL_URL");
    if (url.empty())
        return nullptr;
    std::string name = modelName ? *modelName : environment("CUVO_LANGUAGE_MODEL");
    return std::make_shared<OpenAICompatibleModel>(std::move(url), std::move(name));
}

} // namespace cuvo::platform
