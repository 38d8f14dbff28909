#pragma once

// Readers of schema.org recipe data. Loose data never makes them fail: an unexpected value gives
// the reader's empty result. A `const JsonValue*` argument is an optional value: nullptr when the
// key is missing.

#include "cuvo/model/RecipeStep.h"
#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/Url.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::web::StructuredRecipeData {

// The value of `key` in `object`; nullptr when the key is missing.
const platform::JsonValue* member(const platform::JsonObject& object, std::string_view key);

// Recipe searches and step lists go no deeper than this into nested values, whatever the JSON
// reader allows; a hostile page must not exhaust the stack. Real pages nest a handful of levels.
inline constexpr int maximumNestingDepth = 64;

// Every readable JSON-LD script block of the page, in document order.
std::vector<platform::JsonValue> jsonLDObjects(const platform::HtmlDocument::Node& document);
// JSON text (fragments allowed) as a value; nothing when it is not JSON.
std::optional<platform::JsonValue> json(std::string_view text);
// The first recipe object found depth-first in `value`; nullptr when there is none. The result
// points into `value`.
const platform::JsonObject* findRecipe(const platform::JsonValue& value);
// The "@type" of an object as a list: the array of strings, else the one string, else "".
std::vector<std::string> types(const platform::JsonObject& object);

std::optional<std::string> text(const platform::JsonValue* value);
std::vector<std::string> list(const platform::JsonValue* value);
std::string people(const platform::JsonValue* value);
// The first address of the value's pictures, resolved against `base`, that a draft holds.
std::optional<platform::Url> imageURL(const platform::JsonValue* value, const platform::Url& base);
std::vector<model::RecipeStep> steps(const platform::JsonValue* value);
std::optional<std::int64_t> minutes(const platform::JsonValue* value);

} // namespace cuvo::web::StructuredRecipeData
