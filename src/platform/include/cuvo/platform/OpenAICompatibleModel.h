#pragma once

// A language model behind a local server that speaks the OpenAI-compatible chat-completions
// protocol (POST <base>/chat/completions with a JSON-schema response format).

#include "cuvo/platform/LanguageModel.h"

#include <string>

namespace cuvo::platform {

class OpenAICompatibleModel final : public LanguageModel {
public:
    static constexpr double answerTimeoutSeconds = 120;
    static constexpr double availabilityTimeoutSeconds = 10;
    static constexpr std::size_t maximumAnswerBytes = 1024 * 1024;

    // `baseURL` is the server's OpenAI-compatible base address, such as http://127.0.0.1:8080/v1;
    // `modelName` is sent when not empty. `timeoutSeconds` is for tests only.
    OpenAICompatibleModel(std::string baseURL, std::string modelName,
                          double timeoutSeconds = answerTimeoutSeconds);

    // The server answers GET <base>/models with success, within `availabilityTimeoutSeconds`.
    // Throws Http::Error when it cannot be reached, std::runtime_error for another answer.
    void checkAvailable() const override;
    JsonValue respond(std::string_view instructions, std::string_view prompt,
                      const GenerationSchema& schema, bool includeSchemaInPrompt) const override;
    // The base address given.
    std::string address() const override { return baseURL_; }

    // The JSON Schema text sent for `schema` (also appended to the prompt when asked).
    static std::string jsonSchema(const GenerationSchema& schema);

private:
    std::string endpoint(std::string_view path) const;

    std::string baseURL_;
    std::string modelName_;
    double timeoutSeconds_;
};

} // namespace cuvo::platform
