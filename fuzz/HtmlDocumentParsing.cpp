// Any bytes through HtmlDocument as a page and as a fragment: never crashes, and the tree keeps
// within the bounds its readers rely on (depth, attributes per element).

#include "cuvo/platform/HtmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace cuvo;
using platform::HtmlDocument::Node;

namespace {

void check(const Node& root) {
    struct Entry {
        const Node* node;
        int depth;
    };
    std::vector<Entry> stack{{&root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > platform::HtmlDocument::maximumDepth + 1 ||
            node->attributes.size() > platform::HtmlDocument::maximumAttributes ||
            (node->isText() && !node->children.empty()))
            std::abort();
        for (const Node& child : node->children)
            stack.push_back({&child, depth + 1});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    check(platform::HtmlDocument::parse(html));
    check(platform::HtmlDocument::parseFragment(html));
    return 0;
}
