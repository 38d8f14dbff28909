// Any bytes as a text file shared for import: its lines (PlainTextLines) and the draft the rules
// read from them, without a language model. Never crashes; what the draft keeps passes its
// bounds with no control character left.

#include "cuvo/document/PlainTextLines.h"
#include "cuvo/model/DraftBounds.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Text.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace cuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& line : document::PlainTextLines::lines(text))
        if (line.text.find('\n') != std::string::npos)
            std::abort();
    structuring::DocumentRecipeImporter::Options options;
    options.languageModel = nullptr;
    try {
        const model::RecipeDraft draft = model::DraftBounds::checked(
            structuring::DocumentRecipeImporter::draft(text, platform::UTType::plainText, options)
                .draft);
        using enum platform::Text::LineBreaks;
        if (platform::Text::withoutControlCharacters(draft.title, asSpaces) != draft.title)
            std::abort();
        for (const auto& line : draft.ingredients)
            if (platform::Text::withoutControlCharacters(line, asSpaces) != line)
                std::abort();
    } catch (const model::RecipeImportError&) {
    }
    return 0;
}
