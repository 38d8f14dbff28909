#include "cuvo/web/CanonicalAddress.h"

#include "HTMLText.h"
#include "HTMLTree.h"
#include "TagAttributes.h"
#include "cuvo/platform/Text.h"
#include "cuvo/web/RecipeImporter.h"

#include <algorithm>

namespace cuvo::web {

namespace CanonicalAddress {

namespace {

using namespace std::string_view_literals;

constexpr auto linkOpening = "<link"sv;
constexpr auto canonicalRelation = "canonical"sv;

bool isTagNameEnd(char c) {
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Each <link ...> tag in document order; tag names are ASCII, matched without regard to case.
template <typename Visit> void forEachLinkTag(std::string_view html, Visit visit) {
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = html.substr(at);
        if (rest.size() > linkOpening.size() && isTagNameEnd(rest[linkOpening.size()]) &&
            platform::Text::startsWithIgnoringASCIICase(rest, linkOpening)) {
            const std::size_t end = html.find('>', at);
            if (end == std::string_view::npos)
                return;
            if (visit(html.substr(at, end + 1 - at)))
                return;
            at = end;
        }
        ++at;
    }
}

bool namesCanonical(std::string_view relation) {
    const auto relations = HTMLTree::tokens(platform::Text::asciiLowercased(relation));
    return std::ranges::find(relations, canonicalRelation) != relations.end();
}

std::optional<platform::Url> webAddress(std::string_view text) {
    auto address = platform::Url::parse(platform::Text::trimmedIncludingNewlines(text));
    if (!address || !address->isWebAddress() || address->host().empty())
        return std::nullopt;
    return address;
}

} // namespace

std::optional<platform::Url> of(std::string_view html) {
    std::optional<platform::Url> found;
    forEachLinkTag(html, [&](std::string_view tag) {
        std::optional<std::string> relation, reference;
        for (auto& attribute : TagAttributes::quoted(tag)) {
            const std::string name = platform::Text::asciiLowercased(attribute.name);
            if (name == "rel" && !relation)
                relation = std::move(attribute.value);
            else if (name == "href" && !reference)
                reference = std::move(attribute.value);
        }
        if (relation && reference && namesCanonical(*relation))
            found = webAddress(HTMLText::decodeEntities(*reference));
        return found.has_value();
    });
    if (found)
        return found;
    const auto meta = RecipeImporter::metaTags(html);
    if (auto ogURL = meta.find("og:url"); ogURL != meta.end())
        return webAddress(ogURL->second);
    return std::nullopt;
}

} // namespace CanonicalAddress

} // namespace cuvo::web
