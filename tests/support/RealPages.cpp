#include "support/RealPages.h"

#include "Microdata.h"
#include "PageText.h"
#include "StructuredRecipeData.h"
#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/Json.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace testing_support {

namespace {

using cuvo::platform::JsonObject;
using cuvo::platform::JsonValue;
using cuvo::platform::HtmlDocument::Node;
namespace StructuredRecipeData = cuvo::web::StructuredRecipeData;

constexpr std::string_view noBreakSpace = "\xC2\xA0";
constexpr std::array<std::string_view, 5> microdataAttributes = {"itemscope", "itemtype",
                                                                 "itemprop", "itemref", "itemid"};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerCase(char c);

std::string lowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = lowerCase(c);
    return result;
}

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where `needle` (lower case) next occurs in `text` from `from`, ignoring ASCII case.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size())
        return std::string_view::npos;
    const auto found =
        std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                    needle.end(), [](char a, char b) { return lowerCase(a) == b; });
    return found == text.end() ? std::string_view::npos
                               : static_cast<std::size_t>(found - text.begin());
}

template <typename List, typename Value> bool contains(const List& list, const Value& value) {
    return std::ranges::find(list, value) != std::ranges::end(list);
}

// One line of text as a reader writes it: no-break spaces as spaces, runs of blanks as one space,
// no blanks at either end.
std::string normalized(std::string_view text) {
    std::string spaced;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.substr(at, noBreakSpace.size()) == noBreakSpace) {
            spaced += ' ';
            at += noBreakSpace.size() - 1;
        } else {
            spaced += isBlank(text[at]) ? ' ' : text[at];
        }
    }
    std::string result;
    for (char c : spaced)
        if (c != ' ' || (!result.empty() && result.back() != ' '))
            result += c;
    while (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

// The lines of an HTML fragment's text, each normalized, empty ones left out.
std::vector<std::string> textLines(std::string_view html) {
    std::vector<std::string> lines;
    const std::string text = cuvo::web::PageText::fragmentText(html);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = normalized(std::string_view(text).substr(start, end - start));
        if (!line.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// An HTML fragment's text as one line.
std::string oneLine(std::string_view html) {
    std::string result;
    for (const auto& line : textLines(html))
        result += (result.empty() ? "" : " ") + line;
    return result;
}

// A value's strings joined as one line: a string, or the strings of an array.
std::string joinedText(const JsonValue* value) {
    if (!value)
        return {};
    if (const std::string* text = value->asString())
        return oneLine(*text);
    std::string result;
    if (const auto* array = value->asArray())
        for (const auto& entry : *array)
            if (std::string part = joinedText(&entry); !part.empty())
                result += (result.empty() ? "" : " ") + part;
    return result;
}

bool hasType(const JsonObject& object, std::string_view type) {
    return contains(StructuredRecipeData::types(object), type);
}

void addSteps(const JsonValue& value, std::vector<std::string>& steps, int depth) {
    if (depth > StructuredRecipeData::maximumNestingDepth)
        return;
    if (const std::string* text = value.asString()) {
        std::ranges::move(textLines(*text), std::back_inserter(steps));
    } else if (const auto* array = value.asArray()) {
        for (const auto& entry : *array)
            addSteps(entry, steps, depth + 1);
    } else if (const auto* object = value.asObject()) {
        if (std::string text = joinedText(value.member("text")); !text.empty())
            steps.push_back(std::move(text));
        else if (const JsonValue* items = value.member("itemListElement"))
            addSteps(*items, steps, depth + 1);
        else if (hasType(*object, "HowToStep"))
            if (std::string name = joinedText(value.member("name")); !name.empty())
                steps.push_back(std::move(name));
    }
}

std::vector<std::string> ingredientLines(const JsonValue* value) {
    std::vector<std::string> lines;
    if (!value)
        return lines;
    if (const std::string* text = value->asString())
        return textLines(*text); // one text with a line per ingredient
    if (const auto* array = value->asArray())
        for (const auto& entry : *array)
            if (std::string line = joinedText(&entry); !line.empty())
                lines.push_back(std::move(line));
    return lines;
}

std::optional<RecipeKey> keyOf(const JsonObject& recipe) {
    const JsonValue value(recipe);
    RecipeKey key;
    const JsonValue* name = value.member("name");
    if (name && name->asArray() && !name->asArray()->empty())
        name = &name->asArray()->front();
    key.title = joinedText(name);
    key.ingredients = ingredientLines(value.member("recipeIngredient"));
    if (key.ingredients.empty())
        key.ingredients = ingredientLines(value.member("ingredients"));
    if (const JsonValue* instructions = value.member("recipeInstructions"))
        addSteps(*instructions, key.steps, 0);
    if (key.title.empty() || key.ingredients.empty() || key.steps.empty())
        return std::nullopt;
    return key;
}

// The end of the tag that starts at `at` (one past its ">"), quoted values skipped; the end of
// the page when it is not closed.
std::size_t tagEnd(std::string_view html, std::size_t at) {
    char quote = 0;
    for (std::size_t i = at + 1; i < html.size(); ++i) {
        if (quote) {
            if (html[i] == quote)
                quote = 0;
        } else if (html[i] == '"' || html[i] == '\'') {
            // Only a quote that opens an attribute's value quotes; one inside a name does not.
            if (i > 0 && (html[i - 1] == '=' || isBlank(html[i - 1])))
                quote = html[i];
        } else if (html[i] == '>') {
            return i + 1;
        }
    }
    return html.size();
}

// The start tag `tag` ("<name ...>") without its microdata attributes.
std::string withoutMicrodataAttributes(std::string_view tag) {
    std::string result;
    std::size_t at = 1;
    while (at < tag.size() && !isBlank(tag[at]) && tag[at] != '/' && tag[at] != '>')
        ++at;
    result.append(tag.substr(0, at));
    while (at < tag.size()) {
        const std::size_t attributeStart = at;
        while (at < tag.size() && (isBlank(tag[at]) || tag[at] == '/'))
            ++at;
        if (at >= tag.size() || tag[at] == '>') {
            result.append(tag.substr(attributeStart));
            break;
        }
        const std::size_t nameStart = at;
        while (at < tag.size() && !isBlank(tag[at]) && tag[at] != '/' && tag[at] != '>' &&
               (tag[at] != '=' || at == nameStart))
            ++at;
        const std::string name = lowerCase(tag.substr(nameStart, at - nameStart));
        std::size_t afterBlanks = at;
        while (afterBlanks < tag.size() && isBlank(tag[afterBlanks]))
            ++afterBlanks;
        if (afterBlanks < tag.size() && tag[afterBlanks] == '=') {
            at = afterBlanks + 1;
            while (at < tag.size() && isBlank(tag[at]))
                ++at;
            if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
                const std::size_t close = tag.find(tag[at], at + 1);
                at = close == std::string_view::npos ? tag.size() : close + 1;
            } else {
                while (at < tag.size() && !isBlank(tag[at]) && tag[at] != '>')
                    ++at;
            }
        }
        if (!contains(microdataAttributes, name))
            result.append(tag.substr(attributeStart, at - attributeStart));
    }
    return result;
}

// The position just past the end tag of raw-text element `name` from `from`, or the page's end.
std::size_t rawTextEnd(std::string_view html, std::string_view name, std::size_t from) {
    const std::size_t close = findIgnoringCase(html, "</" + std::string(name), from);
    return close == std::string_view::npos ? html.size() : tagEnd(html, close);
}

std::vector<std::filesystem::path> htmlFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".html" || extension == ".htm"))
            files.push_back(entry.path());
    }
    std::ranges::sort(files);
    return files;
}

// The pages of every source folder in `kind` ("recipe-pages", "other-pages").
std::vector<RealPage> pagesOf(const std::filesystem::path& kind) {
    std::vector<RealPage> pages;
    std::error_code error;
    if (!std::filesystem::is_directory(kind, error))
        return pages;
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(kind, error))
        if (entry.is_directory())
            sources.push_back(entry.path());
    std::ranges::sort(sources);
    for (const auto& source : sources)
        for (const auto& file : htmlFiles(source))
            pages.push_back({.source = source.filename().string(),
                             .name = std::filesystem::relative(file, source).string(),
                             .html = readFile(file),
                             .key = {}});
    return pages;
}

std::vector<std::string> strings(const JsonValue* value) {
    std::vector<std::string> result;
    if (value && value->asArray())
        for (const auto& entry : *value->asArray())
            if (const std::string* text = entry.asString())
                result.push_back(*text);
    return result;
}

// The first recipe found depth-first anywhere in `value`: pages nest theirs in web pages, item
// lists and articles under any property.
const JsonObject* anyRecipe(const JsonValue& value, int depth) {
    if (depth > StructuredRecipeData::maximumNestingDepth)
        return nullptr;
    if (const JsonObject* recipe = StructuredRecipeData::findRecipe(value))
        return recipe;
    if (const auto* array = value.asArray())
        for (const auto& entry : *array)
            if (const JsonObject* recipe = anyRecipe(entry, depth + 1))
                return recipe;
    if (const auto* object = value.asObject())
        for (const auto& [name, member] : *object)
            if (const JsonObject* recipe = anyRecipe(member, depth + 1))
                return recipe;
    return nullptr;
}

// Every element of the tree that is a recipe item, outermost first, each as a document of its own.
// Not only the page's top-level items: a recipe item often sits inside the element of another
// item (a web page's body) without being its property.
void addRecipeItems(const Node& node, std::vector<Node>& documents) {
    if (node.hasAttribute("itemscope"))
        if (const std::string* type = node.attribute("itemtype");
            type && lowerCase(*type).ends_with("/recipe")) {
            Node document{.name = "#document", .text = {}, .attributes = {}, .children = {node}};
            documents.push_back(std::move(document));
        }
    for (const auto& child : node.children)
        addRecipeItems(child, documents);
}

} // namespace

std::optional<RecipeKey> recipeKey(std::string_view html) {
    const Node page = cuvo::platform::HtmlDocument::parse(html);
    for (const auto& object : StructuredRecipeData::jsonLDObjects(page))
        if (const JsonObject* recipe = anyRecipe(object, 0))
            if (auto key = keyOf(*recipe))
                return key;
    std::vector<Node> recipeItems;
    addRecipeItems(page, recipeItems);
    for (const auto& document : recipeItems)
        for (const auto& item : cuvo::web::Microdata::items(document))
            if (const JsonObject* recipe = anyRecipe(item, 0))
                if (auto key = keyOf(*recipe))
                    return key;
    return std::nullopt;
}

std::string withoutRecipeData(std::string_view html) {
    std::string result;
    result.reserve(html.size());
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find('<', at);
        if (open == std::string_view::npos) {
            result.append(html.substr(at));
            break;
        }
        result.append(html.substr(at, open - at));
        if (html.substr(open, 4) == "<!--") {
            const std::size_t close = html.find("-->", open + 4);
            at = close == std::string_view::npos ? html.size() : close + 3;
            result.append(html.substr(open, at - open));
            continue;
        }
        if (open + 1 >= html.size() || !isLetter(html[open + 1])) {
            result += '<';
            at = open + 1;
            continue;
        }
        const std::size_t end = tagEnd(html, open);
        const std::string_view tag = html.substr(open, end - open);
        std::size_t nameEnd = 1;
        while (nameEnd < tag.size() && !isBlank(tag[nameEnd]) && tag[nameEnd] != '/' &&
               tag[nameEnd] != '>')
            ++nameEnd;
        const std::string name = lowerCase(tag.substr(1, nameEnd - 1));
        // Which script elements are JSON-LD is decided as the importer's scan decides it.
        if (name == "script" && findIgnoringCase(tag, "application/ld+json", 0) != tag.npos) {
            at = rawTextEnd(html, name, end);
            continue;
        }
        result += withoutMicrodataAttributes(tag);
        at = end;
        if (name == "script" || name == "style" || name == "textarea" || name == "title") {
            // Their text is not markup: copied as it is up to the end tag.
            const std::size_t close = findIgnoringCase(html, "</" + name, end);
            const std::size_t textEnd = close == std::string_view::npos ? html.size() : close;
            result.append(html.substr(end, textEnd - end));
            at = textEnd;
        }
    }
    return result;
}

CorpusPage corpusPage(const RealPage& page) {
    return {.name = page.source + "/" + page.name,
            .html = page.html,
            .ingredients = page.key.ingredients,
            .steps = page.key.steps};
}

std::filesystem::path realPageCorporaFolder() {
    if (const char* folder = std::getenv("CUVO_PAGE_CORPORA"); folder && *folder)
        return folder;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::filesystem::path(cache) / "cuvo" / "corpora";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".cache" / "cuvo" / "corpora";
}

RealPageCorpora loadRealPageCorpora(const std::filesystem::path& folder) {
    RealPageCorpora corpora;
    corpora.folder = folder;
    for (auto& page : pagesOf(folder / "recipe-pages")) {
        auto key = recipeKey(page.html);
        if (!key) {
            corpora.recipePagesWithoutKey.push_back(page.source + "/" + page.name);
            continue;
        }
        page.key = std::move(*key);
        page.html = withoutRecipeData(page.html);
        corpora.recipePages.push_back(std::move(page));
    }
    corpora.otherPages = pagesOf(folder / "other-pages");
    return corpora;
}

RealPageCorpora realPageSample() {
    RealPageCorpora sample;
    sample.folder = fixturePath("real-pages");
    for (const auto& file : htmlFiles(sample.folder / "recipe-pages")) {
        RealPage page{.source = "sample",
                      .name = file.filename().string(),
                      .html = readFile(file),
                      .key = {}};
        if (auto key = cuvo::platform::Json::parse(
                readFile(std::filesystem::path(file).replace_extension(".json")))) {
            const JsonValue* title = key->member("title");
            page.key.title = title && title->asString() ? *title->asString() : "";
            page.key.ingredients = strings(key->member("ingredients"));
            page.key.steps = strings(key->member("steps"));
        }
        sample.recipePages.push_back(std::move(page));
    }
    for (const auto& file : htmlFiles(sample.folder / "other-pages"))
        sample.otherPages.push_back({.source = "sample",
                                     .name = file.filename().string(),
                                     .html = readFile(file),
                                     .key = {}});
    return sample;
}

} // namespace testing_support
