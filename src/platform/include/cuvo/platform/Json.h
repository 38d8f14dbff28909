#pragma once

// A JSON value of the system's own, read and written through nlohmann/json. Integers and other
// numbers stay distinct; true and false stay booleans (readers that want numbers convert them).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cuvo::platform {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

struct JsonValue {
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, JsonArray, JsonObject>
        value;

    JsonValue() : value(nullptr) {}
    JsonValue(std::nullptr_t) : value(nullptr) {}
    JsonValue(bool b) : value(b) {}
    JsonValue(std::int64_t i) : value(i) {}
    JsonValue(int i) : value(std::int64_t{i}) {}
    JsonValue(double d) : value(d) {}
    JsonValue(std::string s) : value(std::move(s)) {}
    JsonValue(const char* s) : value(std::string(s)) {}
    JsonValue(JsonArray a) : value(std::move(a)) {}
    JsonValue(JsonObject o) : value(std::move(o)) {}

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    const bool* asBool() const { return std::get_if<bool>(&value); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&value); }
    const double* asDouble() const { return std::get_if<double>(&value); }
    const std::string* asString() const { return std::get_if<std::string>(&value); }
    const JsonArray* asArray() const { return std::get_if<JsonArray>(&value); }
    const JsonObject* asObject() const { return std::get_if<JsonObject>(&value); }
    // The member `key` of an object; nullptr when this is not an object or has no such key.
    const JsonValue* member(std::string_view key) const;

    friend bool operator==(const JsonValue&, const JsonValue&) = default;
};

namespace Json {

// Nesting deeper than this is refused by the reader: untrusted input must not exhaust the stack.
inline constexpr int maximumDepth = 256;

// Parses JSON text; top-level scalars (fragments) are accepted. Nothing on any error.
std::optional<JsonValue> parse(std::string_view text);

// Compact JSON text, without extra white space. Strings are written as valid UTF-8.
std::string write(const JsonValue& value);

} // namespace Json

} // namespace cuvo::platform
