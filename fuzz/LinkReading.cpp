// Any bytes as a cuvo:// link that a browser or another program hands over, and as the JSON that a
// draft link carries: ReceivedLink::read gives what the link holds or refuses it with a sentence,
// and never crashes. A carried draft keeps no control character, and the link that Save makes of
// it reads back as the same draft.

#include "cuvo/model/ImportLink.h"
#include "cuvo/model/ReceivedLink.h"
#include "cuvo/platform/Base64.h"
#include "cuvo/platform/Text.h"
#include "cuvo/platform/Url.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

using namespace cuvo;

namespace {

bool isClean(const std::string& text, platform::Text::LineBreaks lineBreaks) {
    return platform::Text::withoutControlCharacters(text, lineBreaks) == text;
}

void check(const model::RecipeDraft& draft) {
    using enum platform::Text::LineBreaks;
    bool clean = isClean(draft.title, asSpaces) && isClean(draft.author, asSpaces) &&
                 isClean(draft.publisher, asSpaces) && isClean(draft.yield, asSpaces) &&
                 isClean(draft.summary, kept);
    for (const auto& line : draft.ingredients)
        clean = clean && isClean(line, asSpaces);
    for (const auto& step : draft.steps) {
        clean = clean && (!step.title || isClean(*step.title, asSpaces));
        for (const auto& paragraph : step.paragraphs)
            clean = clean && isClean(paragraph, kept);
    }
    if (!clean)
        std::abort();
}

// The draft that `text` carries; nothing for an import link or a refused one.
std::optional<model::RecipeDraft> carriedDraft(std::string_view text) {
    try {
        auto content = model::ReceivedLink::read(text);
        if (auto* carried = std::get_if<model::ReceivedLink::Draft>(&content))
            return std::move(carried->draft);
    } catch (const model::ReceivedLink::Refused&) {
    }
    return std::nullopt;
}

void readBack(std::string_view text) {
    const auto draft = carriedDraft(text);
    if (!draft)
        return;
    check(*draft);
    const auto link = model::ImportLink::url(*draft, nullptr);
    if (!link)
        return;
    model::RecipeDraft expected = *draft;
    if (expected.imageData && expected.imageData->size() > model::ImportLink::largestPictureAsIs)
        expected.imageData.reset(); // too large to travel, and nothing to re-encode it
    const auto again = carriedDraft(link->absoluteString());
    if (!again || !(*again == expected))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readBack(bytes);
    readBack("cuvo://draft?json=" + platform::Base64::encode(bytes));
    return 0;
}
