#include "cuvo/model/RecipeJSON.h"

#include "cuvo/platform/Base64.h"
#include "cuvo/platform/Json.h"

#include <cmath>

namespace cuvo::model::RecipeJSON {

namespace {

platform::JsonArray stringArray(const std::vector<std::string>& texts) {
    platform::JsonArray array;
    array.reserve(texts.size());
    for (const auto& text : texts)
        array.emplace_back(text);
    return array;
}

// A reader of one object: every failure leaves `ok` false, which fails the whole record.
struct Reader {
    const platform::JsonValue& object;
    bool ok = true;

    const platform::JsonValue* optionalMember(std::string_view key) const {
        const platform::JsonValue* value = object.member(key);
        return value && !value->isNull() ? value : nullptr;
    }

    std::string requiredString(std::string_view key) {
        const platform::JsonValue* value = object.member(key);
        if (const std::string* text = value ? value->asString() : nullptr)
            return *text;
        ok = false;
        return {};
    }

    std::optional<std::string> optionalString(std::string_view key) {
        const platform::JsonValue* value = optionalMember(key);
        if (!value)
            return std::nullopt;
        if (const std::string* text = value->asString())
            return *text;
        ok = false;
        return std::nullopt;
    }

    std::vector<std::string> requiredStrings(std::string_view key) {
        const platform::JsonValue* value = object.member(key);
        const platform::JsonArray* array = value ? value->asArray() : nullptr;
        std::vector<std::string> texts;
        if (!array) {
            ok = false;
            return texts;
        }
        texts.reserve(array->size());
        for (const auto& element : *array) {
            const std::string* text = element.asString();
            if (!text) {
                ok = false;
                return {};
            }
            texts.push_back(*text);
        }
        return texts;
    }

    std::optional<platform::Url> optionalUrl(std::string_view key) {
        auto text = optionalString(key);
        if (!text)
            return std::nullopt;
        auto url = platform::Url::parse(*text);
        if (!url)
            ok = false;
        return url;
    }

    std::optional<std::string> optionalBase64(std::string_view key) {
        auto text = optionalString(key);
        if (!text)
            return std::nullopt;
        auto bytes = platform::Base64::decode(*text);
        if (!bytes)
            ok = false;
        return bytes;
    }

    // An integer; a number written with a fraction or exponent counts when its value is whole.
    std::optional<std::int64_t> optionalInteger(std::string_view key) {
        const platform::JsonValue* value = optionalMember(key);
        if (!value)
            return std::nullopt;
        if (const std::int64_t* integer = value->asInteger())
            return *integer;
        if (const double* number = value->asDouble()) {
            // 2^63 itself is out of range; every double below it converts exactly.
            if (std::trunc(*number) == *number && *number >= -9223372036854775808.0 &&
                *number < 9223372036854775808.0)
                return static_cast<std::int64_t>(*number);
        }
        ok = false;
        return std::nullopt;
    }
};

std::optional<RecipeStep> readStep(const platform::JsonValue& value) {
    if (!value.asObject())
        return std::nullopt;
    Reader reader{value};
    auto id = platform::Uuid::parse(reader.requiredString("id"));
    RecipeStep step(reader.optionalString("title"), reader.requiredStrings("paragraphs"));
    if (!reader.ok || !id)
        return std::nullopt;
    step.id = *id;
    return step;
}

} // namespace

std::string write(const RecipeDraft& draft) {
    platform::JsonObject object;
    object["title"] = draft.title;
    object["author"] = draft.author;
    object["publisher"] = draft.publisher;
    object["summary"] = draft.summary;
    if (draft.sourceURL)
        object["sourceURL"] = draft.sourceURL->absoluteString();
    if (draft.imageURL)
        object["imageURL"] = draft.imageURL->absoluteString();
    if (draft.imageData)
        object["imageData"] = platform::Base64::encode(*draft.imageData);
    object["yield"] = draft.yield;
    if (draft.prepMinutes)
        object["prepMinutes"] = *draft.prepMinutes;
    if (draft.cookMinutes)
        object["cookMinutes"] = *draft.cookMinutes;
    if (draft.totalMinutes)
        object["totalMinutes"] = *draft.totalMinutes;
    object["ingredients"] = stringArray(draft.ingredients);
    platform::JsonArray steps;
    steps.reserve(draft.steps.size());
    for (const auto& step : draft.steps) {
        platform::JsonObject stepObject;
        stepObject["id"] = step.id.string();
        if (step.title)
            stepObject["title"] = *step.title;
        stepObject["paragraphs"] = stringArray(step.paragraphs);
        steps.emplace_back(std::move(stepObject));
    }
    object["steps"] = std::move(steps);
    return platform::Json::write(platform::JsonValue(std::move(object)));
}

std::optional<RecipeDraft> read(std::string_view text) {
    auto value = platform::Json::parse(text);
    if (!value || !value->asObject())
        return std::nullopt;
    Reader reader{*value};
    RecipeDraft draft;
    draft.title = reader.requiredString("title");
    draft.author = reader.requiredString("author");
    draft.publisher = reader.requiredString("publisher");
    draft.summary = reader.requiredString("summary");
    draft.sourceURL = reader.optionalUrl("sourceURL");
    draft.imageURL = reader.optionalUrl("imageURL");
    draft.imageData = reader.optionalBase64("imageData");
    draft.yield = reader.requiredString("yield");
    draft.prepMinutes = reader.optionalInteger("prepMinutes");
    draft.cookMinutes = reader.optionalInteger("cookMinutes");
    draft.totalMinutes = reader.optionalInteger("totalMinutes");
    draft.ingredients = reader.requiredStrings("ingredients");
    const platform::JsonValue* steps = value->member("steps");
    const platform::JsonArray* stepArray = steps ? steps->asArray() : nullptr;
    if (!reader.ok || !stepArray)
        return std::nullopt;
    draft.steps.reserve(stepArray->size());
    for (const auto& element : *stepArray) {
        auto step = readStep(element);
        if (!step)
            return std::nullopt;
        draft.steps.push_back(std::move(*step));
    }
    return draft;
}

} // namespace cuvo::model::RecipeJSON
