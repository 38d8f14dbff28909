#include "Microdata.h"

#include "PageImage.h"
#include "PageText.h"

#include <algorithm>
#include <set>
#include <span>
#include <string_view>

namespace cuvo::web::Microdata {

namespace {

using platform::JsonArray;
using platform::JsonObject;
using platform::JsonValue;
using platform::HtmlDocument::Node;

struct ValueAttribute {
    std::string_view element;
    std::string_view attribute;
};

// Where an element keeps its value instead of its text.
constexpr ValueAttribute valueAttributes[] = {
    {"meta", "content"}, {"audio", "src"},     {"embed", "src"},   {"iframe", "src"},
    {"source", "src"},   {"track", "src"},     {"video", "src"},   {"a", "href"},
    {"area", "href"},    {"link", "href"},     {"object", "data"}, {"data", "value"},
    {"meter", "value"},  {"time", "datetime"},
};

// The tokens of an attribute that may be absent.
std::vector<std::string> tokens(const std::string* value) {
    return value ? platform::HtmlDocument::tokens(*value) : std::vector<std::string>();
}

// "https://schema.org/HowToStep" is "HowToStep", as JSON-LD writes it.
std::string typeName(const std::string& address) {
    std::size_t cut = address.find_last_of("/#");
    return cut == std::string::npos ? address : address.substr(cut + 1);
}

// A value and the bytes of text it holds.
struct Gathered {
    JsonValue value;
    std::size_t bytes = 0;
};

Gathered item(const Node& element, std::size_t& budget);

Gathered propertyValue(const Node& element, std::size_t& budget) {
    if (element.hasAttribute("itemscope"))
        return item(element, budget);
    auto text = [](std::string value) {
        const std::size_t bytes = value.size();
        return Gathered{JsonValue(std::move(value)), bytes};
    };
    if (element.name == "img")
        return text(PageImage::address(element).value_or(std::string()));
    for (const auto& [name, attribute] : valueAttributes)
        if (element.name == name)
            if (const std::string* value = element.attribute(attribute))
                return text(*value);
    // Many pages put a machine-readable value beside the text on any element.
    if (const std::string* content = element.attribute("content"))
        return text(*content);
    return text(PageText::text(element));
}

void addProperty(JsonObject& object, const std::string& name, JsonValue value) {
    auto [found, inserted] = object.try_emplace(name, value);
    if (inserted)
        return;
    if (!found->second.asArray())
        found->second = JsonValue(JsonArray{std::move(found->second)});
    std::get<JsonArray>(found->second.value).push_back(std::move(value));
}

// The names in an itemprop attribute, each once, in order.
std::vector<std::string> propertyNames(const std::string* itemprop) {
    std::set<std::string> seen;
    std::vector<std::string> unique;
    for (auto& name : tokens(itemprop))
        if (seen.insert(name).second)
            unique.push_back(std::move(name));
    return unique;
}

// The properties under `element`, not looking into nested items; the bytes of text they hold,
// taken from `budget`. Each name gets its own copy of the value, and an element's text is that
// of every property within it too: past the budget, the rest is left out.
std::size_t collectProperties(const Node& element, JsonObject& object, std::size_t& budget) {
    std::size_t bytes = 0;
    for (const auto& child : element.children) {
        if (budget == 0)
            break;
        if (child.isText())
            continue;
        const auto names = propertyNames(child.attribute("itemprop"));
        if (!names.empty()) {
            Gathered gathered = propertyValue(child, budget);
            for (const auto& name : names) {
                const std::size_t cost = name.size() + gathered.bytes;
                if (cost > budget) {
                    budget = 0;
                    break;
                }
                budget -= cost;
                bytes += cost;
                addProperty(object, name, gathered.value);
            }
        }
        if (!child.hasAttribute("itemscope"))
            bytes += collectProperties(child, object, budget);
    }
    return bytes;
}

Gathered item(const Node& element, std::size_t& budget) {
    JsonObject object;
    JsonArray types;
    for (const auto& address : tokens(element.attribute("itemtype")))
        types.emplace_back(typeName(address));
    if (types.size() == 1)
        object["@type"] = std::move(types.front());
    else if (!types.empty())
        object["@type"] = std::move(types);
    const std::size_t bytes = collectProperties(element, object, budget);
    return {std::move(object), bytes};
}

void findItems(const Node& node, std::vector<JsonValue>& found, std::size_t& budget) {
    if (node.isText() || budget == 0)
        return;
    if (node.hasAttribute("itemscope") && !node.hasAttribute("itemprop"))
        found.push_back(item(node, budget).value);
    // Items nested in its element that are none of its properties are top-level items too.
    for (const auto& child : node.children)
        findItems(child, found, budget);
}

} // namespace

std::vector<platform::JsonValue> items(const Node& document) {
    std::vector<JsonValue> found;
    std::size_t budget = maximumTextBytes;
    findItems(document, found, budget);
    return found;
}

} // namespace cuvo::web::Microdata
