// A recipe draft from one web page: its JSON-LD recipe first, then meta tags, the title element
// and the page's address for what the recipe leaves out.

#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Text.h"
#include "cuvo/web/HTMLText.h"
#include "cuvo/web/PageScan.h"
#include "cuvo/web/RecipeImporter.h"
#include "cuvo/web/TagAttributes.h"

#include <algorithm>

namespace cuvo::web {

namespace RecipeImporter {

namespace {

using namespace std::string_view_literals;

constexpr auto leadingHostPrefix = "www."sv;

const platform::JsonValue* member(const platform::JsonObject& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

const std::string* lookup(const std::map<std::string, std::string>& table, const std::string& key) {
    auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

// A single-line text for the draft: cleaned, its lines joined by spaces.
std::string singleLine(std::string_view html) {
    std::string cleaned = HTMLText::clean(html);
    std::replace(cleaned.begin(), cleaned.end(), '\n', ' ');
    return cleaned;
}

// The first entry with a letter in it ("4 servings" over "4"), else the first entry.
std::string yieldText(const std::vector<std::string>& entries) {
    for (const auto& entry : entries)
        if (platform::Text::containsLetter(entry))
            return entry;
    return entries.empty() ? std::string() : entries.front();
}

std::vector<std::string> ingredientLines(const std::vector<std::string>& entries) {
    std::vector<std::string> lines;
    for (const auto& entry : entries) {
        std::size_t start = 0;
        while (start <= entry.size()) {
            std::size_t end = entry.find('\n', start);
            if (end == std::string::npos)
                end = entry.size();
            if (end > start)
                lines.push_back(entry.substr(start, end - start));
            start = end + 1;
        }
    }
    return lines;
}

} // namespace

std::map<std::string, std::string> metaTags(std::string_view html) {
    std::map<std::string, std::string> table;
    for (auto tag : PageScan::metaTags(html)) {
        std::map<std::string, std::string> attributes;
        for (auto& attribute : TagAttributes::quoted(tag))
            attributes[platform::Text::lowercased(attribute.name)] = std::move(attribute.value);
        const std::string* key = lookup(attributes, "property");
        if (!key)
            key = lookup(attributes, "name");
        const std::string* content = lookup(attributes, "content");
        if (!key || !content)
            continue;
        table.try_emplace(platform::Text::lowercased(*key), HTMLText::decodeEntities(*content));
    }
    return table;
}

std::optional<std::string> pageTitle(std::string_view html) {
    auto body = PageScan::firstTitleBody(html);
    if (!body)
        return std::nullopt;
    return HTMLText::clean(*body);
}

model::RecipeDraft parse(std::string_view html, const platform::Url& pageURL) {
    const auto meta = metaTags(html);
    model::RecipeDraft draft;
    draft.sourceURL = pageURL;

    std::string titleCandidate;
    std::string summaryCandidate;
    const auto objects = detail::jsonLDObjects(html);
    const platform::JsonObject* recipe = nullptr;
    for (const auto& object : objects)
        if ((recipe = detail::findRecipe(object)))
            break;
    if (recipe) {
        titleCandidate = detail::text(member(*recipe, "name")).value_or(std::string());
        summaryCandidate = detail::text(member(*recipe, "description")).value_or(std::string());
        draft.author = detail::people(member(*recipe, "author"));
        draft.publisher = detail::people(member(*recipe, "publisher"));
        draft.imageURL = detail::imageURL(member(*recipe, "image"), pageURL);
        const platform::JsonValue* yield = member(*recipe, "recipeYield");
        draft.yield = yieldText(detail::list(yield ? yield : member(*recipe, "yield")));
        draft.prepMinutes = detail::minutes(member(*recipe, "prepTime"));
        draft.cookMinutes = detail::minutes(member(*recipe, "cookTime"));
        draft.totalMinutes = detail::minutes(member(*recipe, "totalTime"));
        const platform::JsonValue* ingredients = member(*recipe, "recipeIngredient");
        draft.ingredients = ingredientLines(
            detail::list(ingredients ? ingredients : member(*recipe, "ingredients")));
        draft.steps = detail::steps(member(*recipe, "recipeInstructions"));
    }

    if (titleCandidate.empty()) {
        if (const auto* ogTitle = lookup(meta, "og:title"))
            titleCandidate = *ogTitle;
        else
            titleCandidate = pageTitle(html).value_or(std::string());
    }
    if (summaryCandidate.empty()) {
        if (const auto* ogDescription = lookup(meta, "og:description"))
            summaryCandidate = *ogDescription;
        else if (const auto* description = lookup(meta, "description"))
            summaryCandidate = *description;
    }
    if (draft.publisher.empty())
        if (const auto* siteName = lookup(meta, "og:site_name"))
            draft.publisher = *siteName;
    if (!draft.imageURL)
        if (const auto* ogImage = lookup(meta, "og:image"))
            draft.imageURL = platform::Url::parse(*ogImage, pageURL);
    if (draft.publisher.empty()) {
        std::string host = pageURL.host();
        if (host.starts_with(leadingHostPrefix))
            host.erase(0, leadingHostPrefix.size());
        draft.publisher = host;
    }

    draft.title = singleLine(titleCandidate);
    draft.summary = singleLine(summaryCandidate);
    if (draft.title.empty())
        throw model::RecipeImportError::noRecipeFound();
    return draft;
}

} // namespace RecipeImporter

} // namespace cuvo::web
