// The rule-based parser on text lines made from arbitrary bytes: one line per input line, whose
// first byte gives the layout signals (bit 0 starts a block, the rest the relative height).

#include "cuvo/structuring/RecipeTextParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace cuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<document::TextLine> lines;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            lines.push_back({});
            continue;
        }
        const auto signals = static_cast<unsigned char>(line.front());
        lines.push_back({std::string(line.substr(1)), (signals & 1) != 0, (signals >> 1) / 16.0});
    }

    const model::RecipeDraft draft = structuring::RecipeTextParser::parse(lines);
    // What the parser promises about its result.
    for (const auto& ingredient : draft.ingredients)
        if (ingredient.empty())
            std::abort();
    for (const auto& step : draft.steps)
        if (step.paragraphs.empty() || step.title)
            std::abort();
    if (draft.sourceURL || draft.imageURL || draft.imageData)
        std::abort();
    for (const auto& paragraph : structuring::RecipeTextParser::paragraphs(lines))
        if (paragraph.empty())
            std::abort();
    return 0;
}
