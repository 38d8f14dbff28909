// Any bytes as a text file shared for import: its lines (PlainTextLines) and the draft the rules
// read from them, without a language model. Never crashes (a text that is not UTF-8 is refused
// with its sentence); what the draft keeps passes its bounds with no control character left.

#include "cuvo/document/PlainTextLines.h"
#include "cuvo/document/TextEncodingError.h"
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
    static const structuring::DocumentRecipeImporter::Options options = [] {
        structuring::DocumentRecipeImporter::Options withoutModel;
        withoutModel.languageModel = nullptr;
        return withoutModel;
    }();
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
    } catch (const document::TextEncodingError&) {
    }
    return 0;
}
