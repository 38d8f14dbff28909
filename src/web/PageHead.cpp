#include "PageHead.h"

#include "cuvo/platform/Text.h"

namespace cuvo::web::PageHead {

namespace {

using platform::HtmlDocument::Node;

void collectMetaTags(const Node& node, std::map<std::string, std::string>& table) {
    if (node.name == "meta") {
        const std::string* key = node.attribute("property");
        if (!key)
            key = node.attribute("name");
        if (const std::string* content = node.attribute("content"); key && content)
            table.try_emplace(platform::Text::lowercased(*key), *content);
        return;
    }
    for (const auto& child : node.children)
        if (!child.isText())
            collectMetaTags(child, table);
}

const Node* findTitle(const Node& node) {
    if (node.name == "title")
        return &node;
    // A drawing's or a formula's title names a part of it, not the page.
    if (node.name == "svg" || node.name == "math")
        return nullptr;
    for (const auto& child : node.children)
        if (!child.isText())
            if (const Node* title = findTitle(child))
                return title;
    return nullptr;
}

} // namespace

std::map<std::string, std::string> metaTags(const Node& document) {
    std::map<std::string, std::string> table;
    collectMetaTags(document, table);
    return table;
}

std::optional<std::string> title(const Node& document) {
    const Node* element = findTitle(document);
    if (!element)
        return std::nullopt;
    std::string text;
    for (const auto& child : element->children)
        if (child.isText())
            text += child.text;
    return text;
}

} // namespace cuvo::web::PageHead
