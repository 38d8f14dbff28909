#pragma once

// The schema.org Recipe of a draft, the recipe.json that recipe managers read.

#include "cuvo/model/RecipeDraft.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cuvo::store::SchemaRecipe {

// ISO 8601 duration of whole minutes in hours and minutes only: 0 -> "PT0M", 45 -> "PT45M",
// 90 -> "PT1H30M", 1440 -> "PT24H". Days are left out because most readers of recipes match
// hours and minutes only and would read "P1D" as no time at all. Nothing for negative minutes.
std::optional<std::string> duration(std::int64_t minutes);

// The time as ISO 8601 local time with its offset, to the second: "2026-12-16T17:05:00+01:00".
std::string dateTime(std::chrono::system_clock::time_point time);

// An ISO 8601 date and time as written in recipe files: "2026-12-16T17:05:00+01:00", with "Z",
// "+0100" or no offset (then UTC), fractions of a second, or a date alone (midnight UTC).
// Nothing when the text is not one.
std::optional<std::chrono::system_clock::time_point> parseDateTime(std::string_view text);

// The schema.org Recipe of a draft as JSON text: "@context", "@type", "name", "description"
// (the summary), "author" and "publisher" as a Person and an Organization, "url" (the source),
// "recipeYield", "prepTime"/"cookTime"/"totalTime", "recipeIngredient", "recipeInstructions",
// "image" (the image's address, else "full.jpg" when `withPhoto`), "dateCreated" (`created`,
// see dateTime()). Texts and values the draft lacks are left out. A step with a title opens a
// HowToSection of that name holding it and the untitled steps after it, as the importers read
// sections into steps; each paragraph is one HowToStep.
std::string json(const model::RecipeDraft& draft, std::chrono::system_clock::time_point created,
                 bool withPhoto);

} // namespace cuvo::store::SchemaRecipe
