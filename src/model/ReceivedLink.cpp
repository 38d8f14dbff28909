#include "cuvo/model/ReceivedLink.h"

#include "cuvo/model/DraftBounds.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Base64.h"
#include "cuvo/platform/Text.h"

#include <optional>
#include <string>

namespace cuvo::model::ReceivedLink {

namespace {

constexpr std::string_view scheme = "cuvo";
constexpr std::string_view importHost = "import";
constexpr std::string_view draftHost = "draft";
// How much of a wrong link a message quotes.
constexpr std::size_t quotedLength = 60;

std::string quoted(std::string_view text) {
    const std::string shown = platform::Text::withoutControlCharacters(
        text.substr(0, quotedLength), platform::Text::LineBreaks::asSpaces);
    return "“" + shown + (text.size() > quotedLength ? "…" : "") + "”";
}

std::optional<std::string> queryValue(const platform::Url& link, std::string_view name) {
    for (auto& [key, value] : link.queryItems())
        if (key == name)
            return std::move(value);
    return std::nullopt;
}

} // namespace

Content read(std::string_view text) {
    if (text.size() > maxLength)
        throw Refused("The link is too long to hold a recipe (" +
                      std::to_string(text.size() / (1024 * 1024)) + " MiB).");
    const auto link = platform::Url::parse(text);
    if (!link || link->scheme() != scheme)
        throw Refused("This is not a Cuvo link: " + quoted(text) + ".");

    const std::string host = link->host();
    if (host == importHost) {
        const auto address = queryValue(*link, "url");
        if (!address || address->empty())
            throw Refused("The link names no web page to import.");
        auto page = platform::Url::parse(*address);
        if (!page || (page->scheme() != "http" && page->scheme() != "https"))
            throw Refused("Cuvo imports web pages (http or https), not " + quoted(*address) + ".");
        return Import{std::move(*page)};
    }
    if (host == draftHost) {
        const auto encoded = queryValue(*link, "json");
        if (!encoded || encoded->empty())
            throw Refused("The link carries no recipe.");
        const auto json = platform::Base64::decode(*encoded);
        if (!json)
            throw Refused("The recipe in the link is damaged: it is not Base64.");
        Draft carried;
        try {
            carried.draft = RecipeJSON::readDraft(*json);
        } catch (const RecipeJSON::ReadError& error) {
            throw Refused(std::string("The recipe in the link can’t be read: ") + error.what() +
                          ".");
        }
        try {
            carried.draft = DraftBounds::checked(std::move(carried.draft));
        } catch (const RecipeImportError& error) {
            throw Refused(error.what());
        }
        return carried;
    }
    throw Refused("This Cuvo link neither names a page to import nor carries a recipe.");
}

} // namespace cuvo::model::ReceivedLink
