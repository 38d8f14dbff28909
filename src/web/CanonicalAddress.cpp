#include "cuvo/web/CanonicalAddress.h"

#include "PageHead.h"
#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/Text.h"

#include <algorithm>

namespace cuvo::web {

namespace CanonicalAddress {

namespace {

using namespace std::string_view_literals;
using platform::HtmlDocument::Node;

constexpr auto canonicalRelation = "canonical"sv;

bool namesCanonical(std::string_view relation) {
    const auto relations =
        platform::HtmlDocument::tokens(platform::Text::asciiLowercased(relation));
    return std::ranges::find(relations, canonicalRelation) != relations.end();
}

std::optional<platform::Url> webAddress(std::string_view text) {
    auto address = platform::Url::parse(platform::Text::trimmedIncludingNewlines(text));
    if (!address || !address->isWebAddress() || address->host().empty())
        return std::nullopt;
    return address;
}

// The address of the first link element that names the page's canonical address as an absolute
// web address.
std::optional<platform::Url> canonicalLink(const Node& node) {
    if (node.name == "link") {
        const std::string* relation = node.attribute("rel");
        const std::string* reference = node.attribute("href");
        if (relation && reference && namesCanonical(*relation))
            return webAddress(*reference);
        return std::nullopt;
    }
    for (const auto& child : node.children)
        if (!child.isText())
            if (auto address = canonicalLink(child))
                return address;
    return std::nullopt;
}

} // namespace

std::optional<platform::Url> of(std::string_view html) {
    const Node document = platform::HtmlDocument::parse(html);
    if (auto address = canonicalLink(document))
        return address;
    const auto meta = PageHead::metaTags(document);
    if (auto ogURL = meta.find("og:url"); ogURL != meta.end())
        return webAddress(ogURL->second);
    return std::nullopt;
}

} // namespace CanonicalAddress

} // namespace cuvo::web
