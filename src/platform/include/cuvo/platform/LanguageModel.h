#pragma once

// A language model that generates a record following a declared schema. The structurer sends it
// fixed instructions, a prompt and the schema and reads the answer into its own record.

#include "cuvo/platform/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::platform {

// The shape of a generated record: named properties with a type and a description each.
struct GenerationSchema {
    enum class Kind { string, integer, array, record };

    struct Property;

    Kind kind = Kind::string;
    std::string name;                                 // the record's name (records only)
    std::vector<Property> properties;                 // records only, in order
    std::shared_ptr<const GenerationSchema> elements; // arrays only

    // Defined below, where Property is complete: a vector of an incomplete type may be declared
    // but not made.
    static GenerationSchema string();
    static GenerationSchema integer();
    static GenerationSchema array(GenerationSchema elements);
    static GenerationSchema record(std::string name, std::vector<Property> properties);
};

struct GenerationSchema::Property {
    std::string name;
    std::string description;
    GenerationSchema type;
};

inline GenerationSchema GenerationSchema::string() {
    return {};
}
inline GenerationSchema GenerationSchema::integer() {
    return {Kind::integer, {}, {}, {}};
}
inline GenerationSchema GenerationSchema::array(GenerationSchema elements) {
    return {Kind::array, {}, {}, std::make_shared<const GenerationSchema>(std::move(elements))};
}
inline GenerationSchema GenerationSchema::record(std::string name,
                                                 std::vector<Property> properties) {
    return {Kind::record, std::move(name), std::move(properties), {}};
}

class LanguageModel {
public:
    virtual ~LanguageModel() = default;

    // Returns when the model can be asked now, and throws when it cannot, with the reason in
    // words for the user as what(). May take a moment (the model may have to be reached).
    virtual void checkAvailable() const = 0;

    // One conversation: the instructions, then the prompt (with the schema appended when
    // `includeSchemaInPrompt`), answered by generated content that follows `schema` (a JSON object
    // with the schema's properties). Throws on any failure: the structurer checks the content.
    virtual JsonValue respond(std::string_view instructions, std::string_view prompt,
                              const GenerationSchema& schema, bool includeSchemaInPrompt) const = 0;

    // Where the model is, for messages: its server's address. Empty when it has none to tell.
    virtual std::string address() const { return {}; }
};

// The model the user named, or nothing: none is used unless the user points the program at one.
// `serverURL` and `modelName` come from the command line and take the place of the environment
// variables CUVO_LANGUAGE_MODEL_URL and CUVO_LANGUAGE_MODEL. An empty address counts as none.
std::shared_ptr<const LanguageModel> namedLanguageModel(std::optional<std::string> serverURL = {},
                                                        std::optional<std::string> modelName = {});

} // namespace cuvo::platform
