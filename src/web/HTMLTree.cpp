#include "HTMLTree.h"

#include "HTMLText.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <map>
#include <span>

namespace cuvo::web::HTMLTree {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view voidElements[] = {
    "area",  "base", "br",   "col",   "embed",  "hr",    "img",
    "input", "link", "meta", "param", "source", "track", "wbr",
};

// Their content is text up to the matching end tag, never markup.
constexpr std::string_view rawTextElements[] = {
    "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript",
};

// Elements whose start closes an open paragraph.
constexpr std::string_view paragraphClosers[] = {
    "address", "article", "aside", "blockquote", "details", "div", "dl", "fieldset",
    "figure",  "footer",  "form",  "h1",         "h2",      "h3",  "h4", "h5",
    "h6",      "header",  "hr",    "main",       "menu",    "nav", "ol", "p",
    "pre",     "section", "table", "ul",         "li",      "dd",  "dt", "figcaption",
};

constexpr std::string_view headings[] = {"h1", "h2", "h3", "h4", "h5", "h6"};

// An implicit end looks no further up than these.
constexpr std::string_view scopeBoundaries[] = {
    "html", "table", "td", "th", "caption", "template", "button", "object",
};

bool isOneOf(std::string_view name, std::span<const std::string_view> names) {
    return std::ranges::find(names, name) != names.end();
}

bool isASCIILetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

class Builder {
public:
    explicit Builder(Node& root) { open.push_back(&root); }

    bool full() const { return nodes >= maximumNodes; }

    void text(std::string_view raw) {
        if (raw.empty() || full())
            return;
        Node& parent = *open.back();
        if (!parent.children.empty() && parent.children.back().isText()) {
            parent.children.back().text += HTMLText::decodeEntities(raw);
            return;
        }
        Node node;
        node.text = HTMLText::decodeEntities(raw);
        parent.children.push_back(std::move(node));
        ++nodes;
    }

    void start(Node element, bool selfClosing) {
        if (full())
            return;
        const std::string name = element.name;
        closeImplicitly(name);
        Node& parent = *open.back();
        parent.children.push_back(std::move(element));
        ++nodes;
        // Outside drawings and formulas, "/>" closes nothing: "<div/>" opens a div, as in browsers.
        const bool isForeign = name == "svg" || name == "math" || isOpen("svg") || isOpen("math");
        if (isOneOf(name, voidElements) || (selfClosing && isForeign))
            return;
        if (static_cast<int>(open.size()) > maximumDepth)
            return; // flat: its content goes into the deepest open element
        open.push_back(&parent.children.back());
        ++openCount[name];
    }

    void end(std::string_view name) {
        if (name == "br") { // "</br>" is read as a break, as browsers do
            Node br;
            br.name = "br";
            start(std::move(br), true);
            return;
        }
        if (!isOpen(name))
            return;
        for (std::size_t i = open.size(); i-- > 1;) {
            if (open[i]->name == name) {
                popTo(i);
                return;
            }
        }
    }

private:
    // Pops up to and including the innermost open element named one of `names`, looking no
    // further up than `boundaries`.
    void closeOpen(std::span<const std::string_view> names,
                   std::span<const std::string_view> boundaries) {
        // Most start tags close nothing: the stack is walked only when there is something to close.
        if (std::ranges::none_of(names, [this](std::string_view name) { return isOpen(name); }))
            return;
        for (std::size_t i = open.size(); i-- > 1;) {
            if (isOneOf(open[i]->name, names)) {
                popTo(i);
                return;
            }
            if (isOneOf(open[i]->name, boundaries) || isOneOf(open[i]->name, scopeBoundaries))
                return;
        }
    }

    void closeImplicitly(std::string_view name) {
        static constexpr std::string_view paragraph[] = {"p"};
        static constexpr std::string_view listItem[] = {"li"};
        static constexpr std::string_view lists[] = {"ul", "ol"};
        static constexpr std::string_view definition[] = {"dt", "dd"};
        static constexpr std::string_view definitionList[] = {"dl"};
        static constexpr std::string_view row[] = {"tr"};
        static constexpr std::string_view cell[] = {"td", "th"};
        static constexpr std::string_view rowGroups[] = {"tbody", "thead", "tfoot"};
        static constexpr std::string_view option[] = {"option"};
        static constexpr std::string_view none[] = {""};
        if (isOneOf(name, paragraphClosers))
            closeOpen(paragraph, none);
        if (name == "li")
            closeOpen(listItem, lists);
        else if (name == "dt" || name == "dd")
            closeOpen(definition, definitionList);
        else if (name == "tr" || isOneOf(name, rowGroups)) {
            closeOpen(cell, row);
            closeOpen(row, rowGroups);
        } else if (name == "td" || name == "th")
            closeOpen(cell, row);
        else if (name == "option")
            closeOpen(option, none);
        else if (isOneOf(name, headings) && isOneOf(open.back()->name, headings))
            popTo(open.size() - 1);
    }

    bool isOpen(std::string_view name) const {
        auto found = openCount.find(name);
        return found != openCount.end() && found->second > 0;
    }

    // Closes the open elements from `index` up.
    void popTo(std::size_t index) {
        for (std::size_t i = index; i < open.size(); ++i)
            --openCount.find(open[i]->name)->second;
        open.resize(index);
    }

    std::vector<Node*> open;
    // How many elements of each name are open.
    std::map<std::string, int, std::less<>> openCount;
    std::size_t nodes = 0;
};

std::size_t skipBlanks(std::string_view html, std::size_t position) {
    while (position < html.size() && isBlank(html[position]))
        ++position;
    return position;
}

// Reads the attributes of a start tag from `position` (after its name) to its ">"; returns the
// position after the tag and whether it ends with "/>".
std::pair<std::size_t, bool> readAttributes(std::string_view html, std::size_t position,
                                            Node& element) {
    bool selfClosing = false;
    while (position < html.size()) {
        position = skipBlanks(html, position);
        if (position >= html.size())
            break;
        char c = html[position];
        if (c == '>')
            return {position + 1, selfClosing};
        if (c == '/') {
            selfClosing = true;
            ++position;
            continue;
        }
        selfClosing = false;
        std::size_t nameStart = position;
        ++position; // a name may start with "="
        while (position < html.size() && !isBlank(html[position]) && html[position] != '/' &&
               html[position] != '>' && html[position] != '=')
            ++position;
        std::string name =
            platform::Text::asciiLowercased(html.substr(nameStart, position - nameStart));
        std::string value;
        std::size_t afterName = skipBlanks(html, position);
        if (afterName < html.size() && html[afterName] == '=') {
            position = skipBlanks(html, afterName + 1);
            if (position < html.size() && (html[position] == '"' || html[position] == '\'')) {
                std::size_t closing = html.find(html[position], position + 1);
                if (closing == std::string_view::npos)
                    closing = html.size();
                value = HTMLText::decodeEntities(html.substr(position + 1, closing - position - 1));
                position = std::min(html.size(), closing + 1);
            } else {
                std::size_t valueStart = position;
                while (position < html.size() && !isBlank(html[position]) && html[position] != '>')
                    ++position;
                value = HTMLText::decodeEntities(html.substr(valueStart, position - valueStart));
            }
        }
        if (!element.hasAttribute(name))
            element.attributes.emplace_back(std::move(name), std::move(value));
    }
    return {html.size(), selfClosing};
}

// Where the end tag of raw-text element `name` starts at or after `from`; the end of the page
// when it is never closed.
std::size_t rawTextEnd(std::string_view html, std::size_t from, std::string_view name) {
    while (true) {
        std::size_t candidate = html.find("</", from);
        if (candidate == std::string_view::npos)
            return html.size();
        std::size_t after = candidate + 2 + name.size();
        if (after <= html.size() &&
            platform::Text::asciiLowercased(html.substr(candidate + 2, name.size())) == name &&
            (after == html.size() || isBlank(html[after]) || html[after] == '>' ||
             html[after] == '/'))
            return candidate;
        from = candidate + 2;
    }
}

std::size_t nameEnd(std::string_view html, std::size_t position) {
    while (position < html.size() && !isBlank(html[position]) && html[position] != '/' &&
           html[position] != '>')
        ++position;
    return position;
}

} // namespace

const std::string* Node::attribute(std::string_view key) const {
    for (const auto& [name, value] : attributes)
        if (name == key)
            return &value;
    return nullptr;
}

std::vector<std::string> tokens(std::string_view value) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find_first_of(" \t\n\r\f", start);
        if (end == std::string_view::npos)
            end = value.size();
        if (end > start)
            result.emplace_back(value.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

Node parse(std::string_view html) {
    Node root;
    root.name = "#document";
    Builder builder(root);
    std::size_t position = 0;
    std::size_t textStart = 0;
    auto flushText = [&](std::size_t end) {
        if (end > textStart)
            builder.text(html.substr(textStart, end - textStart));
    };
    while (position < html.size() && !builder.full()) {
        std::size_t opening = html.find('<', position);
        if (opening == std::string_view::npos || opening + 1 >= html.size())
            break;
        char next = html[opening + 1];
        if (html.substr(opening, 4) == "<!--"sv) {
            flushText(opening);
            std::size_t close = html.find("-->", opening + 4);
            position = textStart = close == std::string_view::npos ? html.size() : close + 3;
        } else if (next == '!' || next == '?') {
            flushText(opening);
            std::size_t close = html.find('>', opening);
            position = textStart = close == std::string_view::npos ? html.size() : close + 1;
        } else if (next == '/' && opening + 2 < html.size() && isASCIILetter(html[opening + 2])) {
            flushText(opening);
            std::size_t end = nameEnd(html, opening + 2);
            builder.end(
                platform::Text::asciiLowercased(html.substr(opening + 2, end - opening - 2)));
            std::size_t close = html.find('>', end);
            position = textStart = close == std::string_view::npos ? html.size() : close + 1;
        } else if (isASCIILetter(next)) {
            flushText(opening);
            std::size_t end = nameEnd(html, opening + 1);
            Node element;
            element.name =
                platform::Text::asciiLowercased(html.substr(opening + 1, end - opening - 1));
            auto [after, selfClosing] = readAttributes(html, end, element);
            const std::string name = element.name;
            builder.start(std::move(element), selfClosing);
            position = textStart = after;
            if (isOneOf(name, rawTextElements) && !selfClosing) {
                std::size_t contentEnd = rawTextEnd(html, position, name);
                // Scripts and styles are no text; the others keep theirs.
                if (name != "script" && name != "style")
                    builder.text(html.substr(position, contentEnd - position));
                builder.end(name);
                std::size_t close = html.find('>', contentEnd);
                position = textStart = close == std::string_view::npos ? html.size() : close + 1;
            }
        } else {
            position = opening + 1; // a "<" that is text
        }
    }
    if (!builder.full())
        flushText(html.size());
    return root;
}

} // namespace cuvo::web::HTMLTree
