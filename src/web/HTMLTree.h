#pragma once

// A page's elements as a tree, built the way browsers build it for the common cases: void
// elements, raw-text elements, end tags that close what is open above them, and the implicit ends
// of paragraphs, list items, table rows and cells. Enough to read a page's visible text and its
// microdata; not a full HTML5 tree builder.
//
// The work is bounded for hostile pages: one pass over the bytes, nesting no deeper than
// `maximumDepth` (deeper elements go flat into the deepest one, so no node lies more than
// `maximumDepth + 1` levels below the root and readers may walk the tree recursively), and no
// more than `maximumNodes` nodes (the rest of the page is not read).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cuvo::web::HTMLTree {

inline constexpr int maximumDepth = 128;
inline constexpr std::size_t maximumNodes = 400'000;

struct Node {
    std::string name; // lower-case element name; empty for a text node
    std::string text; // a text node's text, character references decoded
    // Lower-case names, values with references decoded; the first of a name wins.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Node> children;

    bool isText() const { return name.empty(); }
    // The value of attribute `key`; nullptr when the element has none.
    const std::string* attribute(std::string_view key) const;
    bool hasAttribute(std::string_view key) const { return attribute(key) != nullptr; }
};

// The document: a root node (named "#document") holding the page's top-level nodes.
Node parse(std::string_view html);

// The space-separated tokens of an attribute's value ("class", "rel", "itemprop"), split at HTML's
// blanks as browsers split them.
std::vector<std::string> tokens(std::string_view value);

} // namespace cuvo::web::HTMLTree
