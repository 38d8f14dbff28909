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

// A reader of one object. The first thing wrong is kept as `problem`, which fails the whole
// record; `where` names the object in it ("step 2").
struct Reader {
    const platform::JsonValue& object;
    std::string where;
    std::optional<std::string> problem;

    void fail(std::string_view key, std::string_view what) {
        if (problem)
            return;
        problem =
            (where.empty() ? "" : where + ": ") + "“" + std::string(key) + "” " + std::string(what);
    }

    const platform::JsonValue* optionalMember(std::string_view key) const {
        const platform::JsonValue* value = object.member(key);
        return value && !value->isNull() ? value : nullptr;
    }

    std::string requiredString(std::string_view key) {
        const platform::JsonValue* value = object.member(key);
        if (const std::string* text = value ? value->asString() : nullptr)
            return *text;
        fail(key, value ? "is not a text" : "is missing");
        return {};
    }

    std::optional<std::string> optionalString(std::string_view key) {
        const platform::JsonValue* value = optionalMember(key);
        if (!value)
            return std::nullopt;
        if (const std::string* text = value->asString())
            return *text;
        fail(key, "is not a text");
        return std::nullopt;
    }

    std::vector<std::string> requiredStrings(std::string_view key) {
        const platform::JsonValue* value = object.member(key);
        const platform::JsonArray* array = value ? value->asArray() : nullptr;
        std::vector<std::string> texts;
        if (!array) {
            fail(key, value ? "is not a list" : "is missing");
            return texts;
        }
        texts.reserve(array->size());
        for (const auto& element : *array) {
            const std::string* text = element.asString();
            if (!text) {
                fail(key, "holds something other than text");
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
            fail(key, "is not an address");
        return url;
    }

    std::optional<std::string> optionalBase64(std::string_view key) {
        auto text = optionalString(key);
        if (!text)
            return std::nullopt;
        auto bytes = platform::Base64::decode(*text);
        if (!bytes)
            fail(key, "is not Base64");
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
        fail(key, "is not a whole number");
        return std::nullopt;
    }
};

RecipeStep readStep(const platform::JsonValue& value, std::size_t number) {
    const std::string where = "step " + std::to_string(number);
    if (!value.asObject())
        throw ReadError(where + " is not an object");
    Reader reader{value, where, std::nullopt};
    const std::string idText = reader.requiredString("id");
    auto id = platform::Uuid::parse(idText);
    if (!id)
        reader.fail("id", "is not a UUID");
    RecipeStep step(reader.optionalString("title"), reader.requiredStrings("paragraphs"));
    if (reader.problem)
        throw ReadError(*reader.problem);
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

RecipeDraft readDraft(std::string_view text) {
    auto value = platform::Json::parse(text);
    if (!value)
        throw ReadError("it is not JSON");
    if (!value->asObject())
        throw ReadError("it is not a JSON object");
    Reader reader{*value, "", std::nullopt};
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
    // An address that is not a web address is dropped, not refused: the rest of the draft is
    // still what the user saved.
    draft.dropAddressesNotHeld();
    const platform::JsonValue* steps = value->member("steps");
    const platform::JsonArray* stepArray = steps ? steps->asArray() : nullptr;
    if (!stepArray)
        reader.fail("steps", steps ? "is not a list" : "is missing");
    if (reader.problem)
        throw ReadError(*reader.problem);
    draft.steps.reserve(stepArray->size());
    for (const auto& element : *stepArray)
        draft.steps.push_back(readStep(element, draft.steps.size() + 1));
    return draft;
}

std::optional<RecipeDraft> read(std::string_view text) {
    try {
        return readDraft(text);
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

} // namespace cuvo::model::RecipeJSON
