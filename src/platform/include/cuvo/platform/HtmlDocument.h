#pragma once

// HTML read as browsers read it, through an HTML5 parser (gumbo): the tree of elements, their
// attributes and their text, with every character reference decoded (all HTML5 names, numeric
// references, the legacy names without a semicolon) the way a browser decodes it.
//
// The parser is bounded for hostile pages. It reads the first `maximumInputSize` bytes. A page
// whose elements nest deeper than `maximumDepth`, whose elements carry more than
// `maximumAttributes` attributes, or that needs more memory than its share, is read up to the
// node where that happens: the rest of the page is left out, as if it ended there. So no node lies
// more than `maximumDepth` levels below the root, and readers may walk the tree recursively.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cuvo::platform::HtmlDocument {

inline constexpr std::size_t maximumInputSize = 16 * 1024 * 1024;
inline constexpr int maximumDepth = 256;
// The parser compares each new attribute with all of its tag's earlier ones, so a tag's cost
// grows with the square of its attributes, and this bound keeps a page's linear. Pages with
// broken quoting turn the words of a value into attribute names: the real ones seen reach 340.
inline constexpr std::size_t maximumAttributes = 512;

struct Node {
    // The lower-case element name ("#document" for the root of a document, "#fragment" for that
    // of a fragment); empty for a text node.
    std::string name;
    // A text node's text: references decoded, except in script and style elements, whose text
    // is kept as written.
    std::string text;
    // Lower-case names; the first of a name wins, as in browsers.
    std::vector<std::pair<std::string, std::string>> attributes;
    // Comments are left out; adjacent texts are one node.
    std::vector<Node> children;

    bool isText() const { return name.empty(); }
    // The value of attribute `key` (lower case); nullptr when the element has none.
    const std::string* attribute(std::string_view key) const;
    bool hasAttribute(std::string_view key) const { return attribute(key) != nullptr; }
};

// The document that the UTF-8 bytes `html` make: its root holds the html element, which holds
// head and body, whatever the page left out.
Node parse(std::string_view html);

// The nodes that `html` makes as the content of a body element, under a root named "#fragment":
// markup written inside other data, such as the HTML of a JSON-LD text.
Node parseFragment(std::string_view html);

// The text with its character references decoded as in an element's text; everything else,
// markup included, stays as it is.
std::string decodeReferences(std::string_view text);

// The space-separated tokens of an attribute's value ("class", "rel", "itemprop"), split at HTML's
// blanks.
std::vector<std::string> tokens(std::string_view value);

} // namespace cuvo::platform::HtmlDocument
