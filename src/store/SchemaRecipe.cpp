#include "cuvo/store/SchemaRecipe.h"

#include "cuvo/platform/Json.h"
#include "cuvo/platform/Text.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace cuvo::store::SchemaRecipe {

namespace {

using platform::JsonArray;
using platform::JsonObject;
using platform::JsonValue;

// The name of the photo file beside recipe.json, as the image of a recipe without an address.
constexpr auto photoFileName = "full.jpg";

JsonObject howToStep(const std::string& text) {
    return JsonObject{{"@type", "HowToStep"}, {"text", text}};
}

// The importers read a HowToSection into steps whose first carries the section's name, so a
// titled step opens a section that holds the untitled steps after it until the next title.
JsonArray instructions(const std::vector<model::RecipeStep>& steps) {
    JsonArray result;
    std::optional<std::pair<std::string, JsonArray>> section;
    auto closeSection = [&] {
        if (section)
            result.emplace_back(JsonObject{{"@type", "HowToSection"},
                                           {"name", std::move(section->first)},
                                           {"itemListElement", std::move(section->second)}});
        section.reset();
    };
    for (const auto& step : steps) {
        if (step.title && !platform::Text::trimmed(*step.title).empty()) {
            closeSection();
            section.emplace(*step.title, JsonArray{});
        }
        // One numbered step in a recipe manager, as in the sheet: its paragraphs stay together.
        std::string text;
        for (const auto& paragraph : step.paragraphs)
            if (!platform::Text::trimmedIncludingNewlines(paragraph).empty())
                text += (text.empty() ? "" : "\n") + paragraph;
        if (!text.empty())
            (section ? section->second : result).emplace_back(howToStep(text));
    }
    closeSection();
    return result;
}

JsonArray strings(const std::vector<std::string>& texts) {
    return JsonArray(texts.begin(), texts.end());
}

// Two digits of a date or time at `at`; nothing when they are not digits.
std::optional<int> twoDigits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size())
        return std::nullopt;
    const char a = text[at];
    const char b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

// The offset from UTC that ends a date and time: "Z", "+01:00", "+0100", "+01"; nothing (UTC)
// too. Nothing when the text is something else.
std::optional<std::chrono::minutes> offset(std::string_view text) {
    if (text.empty() || text == "Z" || text == "z")
        return std::chrono::minutes(0);
    if (text[0] != '+' && text[0] != '-')
        return std::nullopt;
    const auto hours = twoDigits(text, 1);
    std::optional<int> minutes = 0;
    if (text.size() == 6 && text[3] == ':')
        minutes = twoDigits(text, 4);
    else if (text.size() == 5)
        minutes = twoDigits(text, 3);
    else if (text.size() != 3)
        return std::nullopt;
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    const std::chrono::minutes value(*hours * 60 + *minutes);
    return text[0] == '-' ? -value : value;
}

} // namespace

std::optional<std::string> duration(std::int64_t minutes) {
    if (minutes < 0)
        return std::nullopt;
    const std::int64_t hours = minutes / 60;
    const std::int64_t rest = minutes % 60;
    std::string text = "PT";
    if (hours > 0)
        text += std::to_string(hours) + "H";
    if (rest > 0 || hours == 0)
        text += std::to_string(rest) + "M";
    return text;
}

std::string dateTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    localtime_r(&seconds, &local);
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long absoluteOffset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offsetMinutes < 0 ? '-' : '+', absoluteOffset / 60,
                  absoluteOffset % 60);
    return text;
}

std::optional<std::chrono::system_clock::time_point> parseDateTime(std::string_view text) {
    using namespace std::chrono;
    // "YYYY-MM-DD"
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto century = twoDigits(text, 0);
    const auto yearInCentury = twoDigits(text, 2);
    const auto month = twoDigits(text, 5);
    const auto day = twoDigits(text, 8);
    if (!century || !yearInCentury || !month || !day)
        return std::nullopt;
    const year_month_day date{year(*century * 100 + *yearInCentury),
                              std::chrono::month(unsigned(*month)),
                              std::chrono::day(unsigned(*day))};
    if (!date.ok())
        return std::nullopt;
    sys_time<milliseconds> result = sys_days(date);
    if (text.size() == 10)
        return time_point_cast<system_clock::duration>(result);
    // "THH:MM", then ":SS" and a fraction when given, then the offset.
    if ((text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text.size() < 16 ||
        text[13] != ':')
        return std::nullopt;
    const auto hour = twoDigits(text, 11);
    const auto minute = twoDigits(text, 14);
    if (!hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    result += hours(*hour) + minutes(*minute);
    std::size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        const auto second = twoDigits(text, at + 1);
        if (!second || *second > 60)
            return std::nullopt;
        result += seconds(*second);
        at += 3;
        if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
            ++at;
            const std::size_t digitsStart = at;
            int fraction = 0;
            int scale = 1000;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                if (scale > 1) {
                    scale /= 10;
                    fraction += (text[at] - '0') * scale;
                }
                ++at;
            }
            if (at == digitsStart)
                return std::nullopt;
            result += milliseconds(fraction);
        }
    }
    const auto fromUTC = offset(text.substr(at));
    if (!fromUTC)
        return std::nullopt;
    return time_point_cast<system_clock::duration>(result - *fromUTC);
}

std::string json(const model::RecipeDraft& draft, std::chrono::system_clock::time_point created,
                 bool withPhoto) {
    JsonObject recipe{
        {"@context", "https://schema.org"},
        {"@type", "Recipe"},
        {"name", draft.title},
        {"recipeIngredient", strings(draft.ingredients)},
        {"recipeInstructions", instructions(draft.steps)},
        {"dateCreated", dateTime(created)},
    };
    if (!draft.summary.empty())
        recipe["description"] = draft.summary;
    if (!draft.author.empty())
        recipe["author"] = JsonObject{{"@type", "Person"}, {"name", draft.author}};
    if (!draft.publisher.empty())
        recipe["publisher"] = JsonObject{{"@type", "Organization"}, {"name", draft.publisher}};
    if (draft.sourceURL)
        recipe["url"] = draft.sourceURL->absoluteString();
    if (!draft.yield.empty())
        recipe["recipeYield"] = draft.yield;
    const std::pair<const char*, const std::optional<std::int64_t>&> times[] = {
        {"prepTime", draft.prepMinutes},
        {"cookTime", draft.cookMinutes},
        {"totalTime", draft.totalMinutes},
    };
    for (const auto& [key, minutes] : times)
        if (minutes)
            if (auto text = duration(*minutes))
                recipe[key] = std::move(*text);
    if (draft.imageURL)
        recipe["image"] = draft.imageURL->absoluteString();
    else if (withPhoto)
        recipe["image"] = photoFileName;
    return platform::Json::write(recipe);
}

} // namespace cuvo::store::SchemaRecipe
