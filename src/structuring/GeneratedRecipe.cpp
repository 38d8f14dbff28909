/*
 * Describes the recipe record a language model is asked to generate, as a GenerationSchema, and
 * converts between that record's JSON and GeneratedRecipe. fromContent checks each property for
 * presence and type, throwing std::runtime_error that names the first bad property. content writes
 * the same property names back, so its output reads back through fromContent. The names in the
 * schema, in fromContent and in content must stay in step.
 */
#include "cuvo/structuring/GeneratedRecipe.h"

#include <cmath>
#include <stdexcept>

namespace cuvo::structuring {

namespace {

const platform::GenerationSchema& stepSchema() {
    static const platform::GenerationSchema schema = platform::GenerationSchema::record(
        "GeneratedStep",
        {{"paragraphs", "The step's text, copied exactly, split into its paragraphs.",
          platform::GenerationSchema::array(platform::GenerationSchema::string())}});
    return schema;
}

// Being noreturn lets callers such as integerProperty end on this call without a return statement.
[[noreturn]] void mismatch(std::string_view name, std::string_view expected) {
    throw std::runtime_error("The generated property \"" + std::string(name) + "\" is not " +
                             std::string(expected) + ".");
}

// Each lookup first checks that content is an object, so a non-record is reported as such rather
// than as a missing property.
const platform::JsonValue& property(const platform::JsonValue& content, std::string_view name) {
    if (!content.asObject())
        throw std::runtime_error("The generated content is not a record.");
    const platform::JsonValue* value = content.member(name);
    if (!value)
        throw std::runtime_error("The generated content lacks the property \"" + std::string(name) +
                                 "\".");
    return *value;
}

std::string stringProperty(const platform::JsonValue& content, std::string_view name) {
    const platform::JsonValue& value = property(content, name);
    if (!value.asString())
        mismatch(name, "a string");
    return *value.asString();
}

std::int64_t integerProperty(const platform::JsonValue& content, std::string_view name) {
    const platform::JsonValue& value = property(content, name);
    if (const std::int64_t* integer = value.asInteger())
        return *integer;
    // JSON has one number type: 45.0 is the integer 45 as well.
    if (const double* number = value.asDouble(); number && std::isfinite(*number) &&
                                                 std::trunc(*number) == *number &&
                                                 std::abs(*number) < 9e15)
        return static_cast<std::int64_t>(*number);
    // Reached for a non-number, or for a double that is NaN, infinite, fractional or at least 9e15
    // in size, for example 45.5 or 1e16.
    mismatch(name, "an integer");
}

std::vector<std::string> stringsProperty(const platform::JsonValue& content,
                                         std::string_view name) {
    const platform::JsonValue& value = property(content, name);
    const platform::JsonArray* array = value.asArray();
    // The same message is given whether the value is no array or one of its elements is no string.
    if (!array)
        mismatch(name, "a list of strings");
    std::vector<std::string> strings;
    strings.reserve(array->size());
    for (const platform::JsonValue& element : *array) {
        if (!element.asString())
            mismatch(name, "a list of strings");
        strings.push_back(*element.asString());
    }
    return strings;
}

// Builds the JSON array that content writes for the ingredients and for each step's paragraphs.
platform::JsonValue strings(const std::vector<std::string>& values) {
    platform::JsonArray array;
    for (const std::string& value : values)
        array.emplace_back(value);
    return array;
}

} // namespace

const platform::GenerationSchema& GeneratedRecipe::schema() {
    using S = platform::GenerationSchema;
    // Built once, on the first call, and then returned by reference; each step is a record holding
    // a list of paragraphs, not a plain string.
    static const platform::GenerationSchema schema = S::record(
        "GeneratedRecipe",
        {{"title", "The recipe's name.", S::string()},
         {"source", "Publication, website or cookbook the recipe is from, or empty.", S::string()},
         {"author", "Author's name, or empty.", S::string()},
         {"summary", "Short description or headnote copied from the text, or empty.", S::string()},
         {"yield", "Yield or servings, e.g. \"4 servings\", or empty.", S::string()},
         {"totalMinutes", "Total time in minutes, or 0 if not stated.", S::integer()},
         {"ingredients",
          "Every ingredient line copied exactly as written, including its amount and unit.",
          S::array(S::string())},
         {"steps", "The numbered steps of the method, in order.", S::array(stepSchema())}});
    return schema;
}

GeneratedRecipe GeneratedRecipe::fromContent(const platform::JsonValue& content) {
    GeneratedRecipe recipe;
    recipe.title = stringProperty(content, "title");
    recipe.source = stringProperty(content, "source");
    recipe.author = stringProperty(content, "author");
    recipe.summary = stringProperty(content, "summary");
    recipe.yield = stringProperty(content, "yield");
    // Accepts 45 as well as 45.0; by the schema, 0 stands for a time that is not stated.
    recipe.totalMinutes = integerProperty(content, "totalMinutes");
    recipe.ingredients = stringsProperty(content, "ingredients");
    // Steps are checked here by hand. A value that is no array, or an element that is no object,
    // fails as "a list of steps", while a bad paragraphs property fails under the name
    // "paragraphs".
    const platform::JsonArray* steps = property(content, "steps").asArray();
    if (!steps)
        mismatch("steps", "a list of steps");
    for (const platform::JsonValue& step : *steps) {
        if (!step.asObject())
            mismatch("steps", "a list of steps");
        recipe.steps.push_back({stringsProperty(step, "paragraphs")});
    }
    return recipe;
}

// Writes all eight schema properties, each step as a record with its paragraphs, mirroring what
// fromContent reads.
platform::JsonValue GeneratedRecipe::content() const {
    platform::JsonArray stepArray;
    for (const GeneratedStep& step : steps)
        stepArray.emplace_back(platform::JsonObject{{"paragraphs", strings(step.paragraphs)}});
    return platform::JsonObject{{"title", title},
                                {"source", source},
                                {"author", author},
                                {"summary", summary},
                                {"yield", yield},
                                {"totalMinutes", totalMinutes},
                                {"ingredients", strings(ingredients)},
                                {"steps", stepArray}};
}

} // namespace cuvo::structuring
