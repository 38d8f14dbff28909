#include "Microdata.h"

#include "PageImage.h"
#include "PageText.h"

#include <algorithm>
#include <map>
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

JsonValue item(const Node& element);

JsonValue propertyValue(const Node& element) {
    if (element.hasAttribute("itemscope"))
        return item(element);
    if (element.name == "img")
        return JsonValue(PageImage::address(element).value_or(std::string()));
    for (const auto& [name, attribute] : valueAttributes)
        if (element.name == name)
            if (const std::string* value = element.attribute(attribute))
                return JsonValue(*value);
    // Many pages put a machine-readable value beside the text on any element.
    if (const std::string* content = element.attribute("content"))
        return JsonValue(*content);
    return JsonValue(PageText::text(element));
}

void addProperty(JsonObject& object, const std::string& name, JsonValue value) {
    auto [found, inserted] = object.try_emplace(name, value);
    if (inserted)
        return;
    if (!found->second.asArray())
        found->second = JsonValue(JsonArray{std::move(found->second)});
    std::get<JsonArray>(found->second.value).push_back(std::move(value));
}

// The properties under `element`, not looking into nested items.
void collectProperties(const Node& element, JsonObject& object) {
    for (const auto& child : element.children) {
        if (child.isText())
            continue;
        const auto names = tokens(child.attribute("itemprop"));
        if (!names.empty()) {
            JsonValue value = propertyValue(child);
            for (const auto& name : names)
                addProperty(object, name, value);
        }
        if (!child.hasAttribute("itemscope"))
            collectProperties(child, object);
    }
}

JsonValue item(const Node& element) {
    JsonObject object;
    JsonArray types;
    for (const auto& address : tokens(element.attribute("itemtype")))
        types.emplace_back(typeName(address));
    if (types.size() == 1)
        object["@type"] = std::move(types.front());
    else if (!types.empty())
        object["@type"] = std::move(types);
    collectProperties(element, object);
    return object;
}

void findItems(const Node& node, std::vector<JsonValue>& found) {
    if (node.isText())
        return;
    if (node.hasAttribute("itemscope") && !node.hasAttribute("itemprop"))
        found.push_back(item(node));
    // Items nested in its element that are none of its properties are top-level items too.
    for (const auto& child : node.children)
        findItems(child, found);
}

} // namespace

std::vector<platform::JsonValue> items(const Node& document) {
    std::vector<JsonValue> found;
    findItems(document, found);
    return found;
}

} // namespace cuvo::web::Microdata
