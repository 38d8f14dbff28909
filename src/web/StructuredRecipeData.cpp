// Readers of the schema.org recipe data that pages publish as JSON-LD.

#include "StructuredRecipeData.h"

#include "PageText.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace cuvo::web::StructuredRecipeData {

namespace {

using namespace std::string_view_literals;

// An ISO 8601 duration of days, hours, minutes and seconds, matched against the whole value.
constexpr auto durationPattern =
    R"((?i)P(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:\.\d+)?)S)?)?)"sv;

// Where a page's graph keeps the objects that may hold its recipe, in search order.
constexpr std::string_view recipeContainerKeys[] = {"@graph", "mainEntity", "mainEntityOfPage",
                                                    "itemListElement", "item"};

constexpr auto recipeType = "recipe"sv;        // compared ignoring case
constexpr auto recipeTypeSuffix = "/Recipe"sv; // a full type address, case-sensitive
// Compared exactly by std::find in steps, so a "howtosection" type is read as an ordinary step
// object.
constexpr auto sectionType = "HowToSection"sv;
// Placed between the distinct names that people joins, as in "A, B".
constexpr auto peopleSeparator = ", "sv;
// A script's type that marks JSON-LD, compared ignoring ASCII case.
constexpr auto jsonLDType = "application/ld+json"sv;

const platform::LazyRegex durationRegex{durationPattern};

// The number as a person would write it: integers plainly, other numbers in their shortest
// round-trip form, true and false as 1 and 0.
std::string numberText(double number) {
    // Whole numbers below 1e15 in size are exact in a double and fit in int64_t, so 3.0 gives "3"
    // instead of "3.000000". Any other value, 2.5 for instance, takes the to_chars path.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return std::to_string(static_cast<std::int64_t>(number));
    // Far longer than the shortest round-trip form of any double. When to_chars still reports an
    // error, the result is the empty string.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}

// "Recipe" in any letter case, or a full type address. No character outside ASCII lower-cases to
// a letter of "recipe", so an ASCII comparison is the whole test.
bool isRecipeType(std::string_view type) {
    if (type.ends_with(recipeTypeSuffix))
        return true;
    return type.size() == recipeType.size() &&
           platform::Text::startsWithIgnoringASCIICase(type, recipeType);
}

// Arrays are searched element by element, and objects first by their own types, then through the
// container keys. Past maximumNestingDepth the search gives nullptr, so a recipe nested deeper
// than that is not found.
const platform::JsonObject* findRecipe(const platform::JsonValue& value, int depth) {
    if (depth > maximumNestingDepth)
        return nullptr;
    if (const auto* array = value.asArray()) {
        for (const auto& element : *array)
            if (const auto* recipe = findRecipe(element, depth + 1))
                return recipe;
        return nullptr;
    }
    const auto* object = value.asObject();
    if (!object)
        return nullptr;
    // types gives {""} for an object without a usable "@type", and an empty type never matches.
    for (const auto& type : types(*object))
        if (isRecipeType(type))
            return object;
    // The object's own type is tested before its containers. Among the containers, key order
    // decides: a recipe under "@graph" wins over one under "mainEntity".
    for (auto key : recipeContainerKeys)
        if (const auto* nested = member(*object, key))
            if (const auto* recipe = findRecipe(*nested, depth + 1))
                return recipe;
    return nullptr;
}

// A string that cleans to nothing counts as no text, so an array search moves on to its next
// element.
std::optional<std::string> text(const platform::JsonValue* value, int depth) {
    if (!value || depth > maximumNestingDepth)
        return std::nullopt;
    if (const auto* string = value->asString()) {
        std::string cleaned = PageText::fragmentText(*string);
        if (cleaned.empty())
            return std::nullopt;
        return cleaned;
    }
    // Integers are checked before doubles, so 4 gives "4" without going through numberText.
    if (const auto* integer = value->asInteger())
        return std::to_string(*integer);
    if (const auto* number = value->asDouble())
        return numberText(*number);
    if (const auto* boolean = value->asBool())
        return *boolean ? "1" : "0";
    if (const auto* array = value->asArray()) {
        for (const auto& element : *array)
            if (auto result = text(&element, depth + 1))
                return result;
        return std::nullopt;
    }
    if (const auto* object = value->asObject()) {
        // The first of these keys that is present decides, even when its text is empty: {"name":
        // "", "text": "Stir"} gives nothing.
        for (auto key : {"name"sv, "text"sv, "@value"sv})
            if (const auto* nested = member(*object, key))
                return text(nested, depth + 1);
    }
    return std::nullopt;
}

// The array branch takes its first element that yields a held address and re-parses that address's
// absolute form. Objects look at "url" before "contentUrl". A "url" that is present but not a
// string gives nothing; it does not fall back to "contentUrl".
std::optional<platform::Url> imageURL(const platform::JsonValue* value, const platform::Url& base,
                                      int depth) {
    if (!value || depth > maximumNestingDepth)
        return std::nullopt;
    std::string candidate;
    if (const auto* string = value->asString()) {
        candidate = *string;
    } else if (const auto* array = value->asArray()) {
        std::optional<platform::Url> found;
        for (const auto& element : *array)
            if ((found = imageURL(&element, base, depth + 1)))
                break;
        if (!found)
            return std::nullopt;
        candidate = found->absoluteString();
    } else if (const auto* object = value->asObject()) {
        const platform::JsonValue* address = member(*object, "url");
        if (!address)
            address = member(*object, "contentUrl");
        if (!address || !address->asString())
            return std::nullopt;
        candidate = *address->asString();
    } else {
        return std::nullopt;
    }
    // An address a draft does not hold counts as none, so that a list goes on to its next one.
    auto url = platform::Url::parse(platform::HtmlDocument::decodeReferences(candidate), base);
    if (url && !model::RecipeDraft::holdsAddress(*url))
        return std::nullopt;
    return url;
}

// A string becomes one untitled step per line, and arrays are flattened in order. A HowToSection
// gives its own list's steps, with its name as the title of the first one. Any other object
// becomes a single step whose paragraphs are its text lines followed by its list entries.
std::vector<model::RecipeStep> steps(const platform::JsonValue* value, int depth) {
    std::vector<model::RecipeStep> result;
    if (!value || depth > maximumNestingDepth)
        return result;
    if (const auto* string = value->asString()) {
        std::string cleaned = PageText::fragmentText(*string);
        if (cleaned.empty())
            return result;
        for (auto& line : platform::Text::split(cleaned, "\n"))
            result.emplace_back(std::nullopt, std::vector<std::string>{std::move(line)});
        return result;
    }
    if (const auto* array = value->asArray()) {
        for (const auto& element : *array) {
            auto elementSteps = steps(&element, depth + 1);
            std::move(elementSteps.begin(), elementSteps.end(), std::back_inserter(result));
        }
        return result;
    }
    const auto* object = value->asObject();
    if (!object)
        return result;
    auto objectTypes = types(*object);
    if (std::find(objectTypes.begin(), objectTypes.end(), sectionType) != objectTypes.end()) {
        result = steps(member(*object, "itemListElement"), depth + 1);
        // A section without steps gives nothing, and its name is dropped along with it.
        if (!result.empty())
            if (auto name = text(member(*object, "name"), depth + 1))
                result.front().title = std::move(*name);
        return result;
    }
    // text returns nothing for an empty string, so "name" is used when "text" is missing or empty.
    auto ownText = text(member(*object, "text"), depth + 1);
    if (!ownText)
        ownText = text(member(*object, "name"), depth + 1);
    std::vector<std::string> paragraphs;
    auto addLines = [&paragraphs](std::string_view lines) {
        for (auto& line : platform::Text::split(lines, "\n"))
            if (!line.empty())
                paragraphs.push_back(std::move(line));
    };
    if (ownText)
        addLines(*ownText);
    if (const auto* items = member(*object, "itemListElement"))
        for (const auto& entry : list(items))
            addLines(entry);
    if (!paragraphs.empty())
        result.emplace_back(std::nullopt, std::move(paragraphs));
    return result;
}

// This is a substring search on the lower-cased type, so "application/ld+json; charset=utf-8"
// matches. A script without a type attribute does not.
bool isJsonLD(const platform::HtmlDocument::Node& script) {
    const std::string* type = script.attribute("type");
    return type && platform::Text::asciiLowercased(*type).find(jsonLDType) != std::string::npos;
}

void collectJsonLDBodies(const platform::HtmlDocument::Node& node,
                         std::vector<std::string>& bodies) {
    // A script element is never descended into. The text of its children is concatenated as the
    // JSON body, and other scripts are skipped entirely.
    if (node.name == "script") {
        if (isJsonLD(node)) {
            std::string body;
            for (const auto& child : node.children)
                body += child.text;
            bodies.push_back(std::move(body));
        }
        return;
    }
    for (const auto& child : node.children)
        if (!child.isText())
            collectJsonLDBodies(child, bodies);
}

// The text of each JSON-LD script element, in document order.
std::vector<std::string> jsonLDBodies(const platform::HtmlDocument::Node& document) {
    std::vector<std::string> bodies;
    collectJsonLDBodies(document, bodies);
    return bodies;
}

// A duration group as a count; a group that is missing, empty, not in ASCII digits or too large
// counts as 0.
std::int64_t durationPart(const std::optional<std::string>& group) {
    if (!group)
        return 0;
    std::int64_t value = 0;
    // from_chars accepts no sign and no spaces, and the end check rejects trailing characters, so
    // any leftover text counts as 0.
    auto [end, error] = std::from_chars(group->data(), group->data() + group->size(), value);
    if (error != std::errc() || end != group->data() + group->size())
        return 0;
    return value;
}

} // namespace

const platform::JsonValue* member(const platform::JsonObject& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

std::vector<platform::JsonValue> jsonLDObjects(const platform::HtmlDocument::Node& document) {
    std::vector<platform::JsonValue> objects;
    for (const auto& body : jsonLDBodies(document)) {
        // A body that still fails after raw line breaks are replaced gets one retry at most. If
        // that also fails, it is left out without any error.
        std::string trimmed = platform::Text::trimmedIncludingNewlines(body);
        auto value = json(trimmed);
        if (!value) {
            // Some sites leave raw line breaks inside JSON strings.
            std::replace(trimmed.begin(), trimmed.end(), '\n', ' ');
            std::replace(trimmed.begin(), trimmed.end(), '\r', ' ');
            value = json(trimmed);
        }
        if (value)
            objects.push_back(std::move(*value));
    }
    return objects;
}

std::optional<platform::JsonValue> json(std::string_view text) {
    return platform::Json::parse(text);
}

const platform::JsonObject* findRecipe(const platform::JsonValue& value) {
    return findRecipe(value, 0);
}

// If any element of an "@type" array is not a string, the whole list becomes {""}. The same
// happens for a missing "@type" or one that is neither a string nor an array.
std::vector<std::string> types(const platform::JsonObject& object) {
    const platform::JsonValue* type = member(object, "@type");
    if (type) {
        if (const auto* string = type->asString())
            return {*string};
        if (const auto* array = type->asArray()) {
            std::vector<std::string> names;
            for (const auto& element : *array) {
                const auto* name = element.asString();
                if (!name)
                    return {std::string()};
                names.push_back(*name);
            }
            return names;
        }
    }
    return {std::string()};
}

std::optional<std::string> text(const platform::JsonValue* value) {
    return text(value, 0);
}

// Array elements are read at depth 1, so their nesting counts toward the limit. Elements with no
// text are skipped. A value that is not an array gives at most one entry.
std::vector<std::string> list(const platform::JsonValue* value) {
    std::vector<std::string> entries;
    if (!value)
        return entries;
    if (const auto* array = value->asArray()) {
        for (const auto& element : *array)
            if (auto entry = text(&element, 1))
                entries.push_back(std::move(*entry));
        return entries;
    }
    if (auto entry = text(value, 0))
        entries.push_back(std::move(*entry));
    return entries;
}

// Repeated names are kept once, in their first order: "A", "B", "A" gives "A, B".
std::string people(const platform::JsonValue* value) {
    std::vector<std::string> names;
    for (auto& name : list(value))
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    std::string joined;
    for (const auto& name : names) {
        if (!joined.empty())
            joined += peopleSeparator;
        joined += name;
    }
    return joined;
}

std::optional<platform::Url> imageURL(const platform::JsonValue* value, const platform::Url& base) {
    return imageURL(value, base, 0);
}

std::vector<model::RecipeStep> steps(const platform::JsonValue* value) {
    return steps(value, 0);
}

// Only days, hours and minutes are counted. "PT1H30M" gives 60 + 30 = 90, and "P1DT2H" gives 1440
// + 120 = 1560. Seconds are matched but ignored, so "PT45S" or a bare "P" totals 0 and gives
// nothing.
std::optional<std::int64_t> minutes(const platform::JsonValue* value) {
    if (!value || !value->asString())
        return std::nullopt;
    auto match = durationRegex().wholeMatch(*value->asString());
    if (!match)
        return std::nullopt;
    std::int64_t days = durationPart(match->group(1));
    std::int64_t hours = durationPart(match->group(2));
    std::int64_t mins = durationPart(match->group(3));
    std::int64_t total = 0;
    // The GCC/Clang overflow builtins turn a total beyond int64_t into nothing, instead of letting
    // it wrap around.
    if (__builtin_mul_overflow(days, 1440, &total))
        return std::nullopt;
    std::int64_t hourMinutes = 0;
    if (__builtin_mul_overflow(hours, 60, &hourMinutes) ||
        __builtin_add_overflow(total, hourMinutes, &total) ||
        __builtin_add_overflow(total, mins, &total))
        return std::nullopt;
    // A zero total is returned as nothing rather than as 0 minutes.
    if (total < 1)
        return std::nullopt;
    return total;
}

} // namespace cuvo::web::StructuredRecipeData
