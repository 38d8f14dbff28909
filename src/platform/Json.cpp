#include "cuvo/platform/Json.h"

#include "JsonEngine.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace cuvo::platform {

const JsonValue* JsonValue::member(std::string_view key) const {
    const JsonObject* object = asObject();
    if (!object)
        return nullptr;
    auto found = object->find(key);
    return found == object->end() ? nullptr : &found->second;
}

namespace Json {
namespace {

// Builds a JsonValue straight from nlohmann's event parser, with an explicit stack of open
// containers, so neither parsing nor building recurses, and refuses nesting deeper than
// maximumDepth.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<JsonValue> result;

    bool null() override { return add(JsonValue(nullptr)); }
    bool boolean(bool value) override { return add(JsonValue(value)); }
    bool number_integer(number_integer_t value) override {
        return add(JsonValue(static_cast<std::int64_t>(value)));
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return add(JsonValue(static_cast<std::int64_t>(value)));
        return add(JsonValue(static_cast<double>(value)));
    }
    bool number_float(number_float_t value, const string_t&) override {
        return add(JsonValue(static_cast<double>(value)));
    }
    bool string(string_t& value) override { return add(JsonValue(std::move(value))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(JsonValue(JsonObject{})); }
    bool key(string_t& value) override {
        keys_.back() = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue(JsonArray{})); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    std::vector<JsonValue> open_;   // containers being filled, innermost last
    std::vector<std::string> keys_; // the pending key of each open container

    bool open(JsonValue container) {
        if (static_cast<int>(open_.size()) >= maximumDepth)
            return false;
        open_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }

    bool close() {
        JsonValue done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return add(std::move(done));
    }

    bool add(JsonValue value) {
        if (open_.empty()) {
            result = std::move(value);
            return true;
        }
        JsonValue& container = open_.back();
        if (auto* array = std::get_if<JsonArray>(&container.value))
            array->push_back(std::move(value));
        else // a later member of the same name replaces an earlier one
            std::get<JsonObject>(container.value)
                .insert_or_assign(std::move(keys_.back()), std::move(value));
        return true;
    }
};

// Hands `value` to `builder` event by event, as the parser would have from its text. Stops as
// soon as the builder refuses, so it recurses no deeper than the builder accepts.
bool replay(const nlohmann::json& value, Builder& builder) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
    case Type::null:
        return builder.null();
    case Type::boolean:
        return builder.boolean(value.get<bool>());
    case Type::number_integer:
        return builder.number_integer(value.get<nlohmann::json::number_integer_t>());
    case Type::number_unsigned:
        return builder.number_unsigned(value.get<nlohmann::json::number_unsigned_t>());
    case Type::number_float:
        return builder.number_float(value.get<nlohmann::json::number_float_t>(), {});
    case Type::string: {
        std::string text = value.get<std::string>();
        return builder.string(text);
    }
    case Type::array:
        if (!builder.start_array(value.size()))
            return false;
        for (const auto& element : value)
            if (!replay(element, builder))
                return false;
        return builder.end_array();
    case Type::object:
        if (!builder.start_object(value.size()))
            return false;
        for (const auto& [name, element] : value.items()) {
            std::string key = name;
            if (!builder.key(key) || !replay(element, builder))
                return false;
        }
        return builder.end_object();
    default: // binary data, a discarded value
        return false;
    }
}

nlohmann::json toNlohmann(const JsonValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, JsonArray>) {
                nlohmann::json array = nlohmann::json::array();
                for (const auto& element : v)
                    array.push_back(toNlohmann(element));
                return array;
            } else if constexpr (std::is_same_v<T, JsonObject>) {
                nlohmann::json object = nlohmann::json::object();
                for (const auto& [key, element] : v)
                    object[key] = toNlohmann(element);
                return object;
            } else {
                return nlohmann::json(v);
            }
        },
        value.value);
}

} // namespace

std::optional<JsonValue> parse(std::string_view text) {
    Builder builder;
    try {
        if (!nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::move(builder.result);
}

std::optional<JsonValue> fromEngine(const nlohmann::json& value) {
    Builder builder;
    if (!replay(value, builder))
        return std::nullopt;
    return std::move(builder.result);
}

std::string write(const JsonValue& value) {
    // Ill-formed UTF-8 in a string is written as U+FFFD rather than failing.
    return toNlohmann(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace Json

} // namespace cuvo::platform
