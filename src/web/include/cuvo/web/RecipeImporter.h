#pragma once

// Web page import: a recipe draft from a page's HTML, its JSON-LD recipe data, meta tags, title
// and address.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/model/RecipeStep.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/Url.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::web {

namespace RecipeImporter {

// What fetchDraft is doing, for a progress display.
enum class FetchStep { downloading, rendering, loadingPhoto };

struct FetchOptions {
    // The system always uses these time-outs; tests pass shorter ones.
    double downloadTimeoutSeconds = 30;
    std::chrono::steady_clock::duration renderTimeout = std::chrono::seconds(15);
    double photoTimeoutSeconds = 30;
    // Told before each step; runs on the importing thread. May be empty.
    std::function<void(FetchStep)> progress;
};

// Downloads the page, parses it, renders it off-screen when the download gives no complete
// recipe, keeps the better draft and loads its photo. Throws the download's error when neither
// way gives a draft, and Cancellation::Cancelled when the thread's cancellation flag is set.
model::RecipeDraft fetchDraft(const platform::Url& address, const FetchOptions& options = {});

// The draft that the page's HTML gives, `pageURL` being its address (the draft's source and the
// base of relative image addresses). Throws RecipeImportError::noRecipeFound when no title can
// be found. `html` is UTF-8 text.
model::RecipeDraft parse(std::string_view html, const platform::Url& pageURL);

// Meta tags: lower-cased "property" (else "name") to the content with references decoded; the
// first tag of a key wins.
std::map<std::string, std::string> metaTags(std::string_view html);

// The cleaned text of the first title element; nothing when there is none.
std::optional<std::string> pageTitle(std::string_view html);

// Readers of schema.org recipe data. Loose data never makes them fail: an unexpected value gives
// the reader's empty result. A `const JsonValue*` argument is an optional value: nullptr when the
// key is missing.
namespace detail {

// Recipe searches and step lists go no deeper than this into nested values, whatever the JSON
// reader allows; a hostile page must not exhaust the stack. Real pages nest a handful of levels.
inline constexpr int maximumNestingDepth = 64;

// Every readable JSON-LD script block of the page, in document order.
std::vector<platform::JsonValue> jsonLDObjects(std::string_view html);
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
std::optional<platform::Url> imageURL(const platform::JsonValue* value, const platform::Url& base);
std::vector<model::RecipeStep> steps(const platform::JsonValue* value);
std::optional<std::int64_t> minutes(const platform::JsonValue* value);

} // namespace detail

} // namespace RecipeImporter

} // namespace cuvo::web
