#include "structuring/RecipeStructurer.h"

#include "platform/Regex.h"
#include "platform/Text.h"
#include "structuring/GeneratedRecipe.h"
#include "structuring/RecipeTextParser.h"

#include <string>

namespace RecipeStructurer {

namespace {

// A step number the model copied into the text: "Step 2:", "2)", "10.".
const text::Regex& stepNumberPattern() {
    static const text::Regex pattern("(?i)^\\s*(?:step\\s*)?\\d{1,2}[.):]\\s*");
    return pattern;
}

// Lower-cased, with everything but letters, marks and digits removed: "1 cup (240 ml) flour"
// becomes "1cup240mlflour".
std::string normalized(std::string_view value) {
    std::string result;
    text::forEachCodePoint(text::lowercased(value), [&](char32_t c) {
        if (text::isAlphanumeric(c))
            result += text::fromCodePoint(c);
    });
    return result;
}

} // namespace

std::string prompt(const std::vector<TextLine>& lines) {
    std::string joined;
    for (const std::string& paragraph : RecipeTextParser::paragraphs(lines)) {
        if (!joined.empty())
            joined += "\n\n";
        joined += paragraph;
    }
    return std::string(promptPrefix) + text::characterPrefix(joined, textLimit);
}

std::optional<RecipeDraft> structure(const std::vector<TextLine>& lines,
                                     const LanguageModel* model) {
    try {
        if (!model || !model->isAvailable())
            return std::nullopt;
        GeneratedRecipe generated = GeneratedRecipe::fromContent(
            model->respond(instructions, prompt(lines), GeneratedRecipe::schema(), true));

        std::vector<std::string> sourceIndex;
        sourceIndex.reserve(lines.size());
        for (const TextLine& line : lines)
            sourceIndex.push_back(normalized(line.text));

        // Only ingredient lines that stand in the source text, in a line not much longer than
        // the ingredient itself, are kept: the model must not invent or pull them out of the
        // method.
        std::vector<std::string> ingredients;
        for (const std::string& ingredient : generated.ingredients) {
            std::string trimmed = text::trimmed(ingredient);
            std::string key = normalized(trimmed);
            if (key.empty())
                continue;
            std::size_t keyLength = text::characterCount(key);
            for (const std::string& source : sourceIndex)
                if (source.find(key) != std::string::npos &&
                    text::characterCount(source) < 2 * keyLength + 8) {
                    ingredients.push_back(trimmed);
                    break;
                }
        }
        if (ingredients.empty() && generated.steps.empty())
            return std::nullopt;

        std::vector<RecipeStep> steps;
        for (const GeneratedStep& step : generated.steps) {
            std::vector<std::string> paragraphs;
            for (const std::string& paragraph : step.paragraphs) {
                std::string cleaned =
                    text::trimmed(stepNumberPattern().replacingAll(paragraph, ""));
                if (!cleaned.empty())
                    paragraphs.push_back(std::move(cleaned));
            }
            if (!paragraphs.empty())
                steps.emplace_back(std::nullopt, std::move(paragraphs));
        }

        RecipeDraft draft;
        draft.title = generated.title;
        draft.author = generated.author;
        draft.publisher = generated.source;
        draft.summary = generated.summary;
        draft.yield = generated.yield;
        if (generated.totalMinutes > 0)
            draft.totalMinutes = generated.totalMinutes;
        draft.ingredients = std::move(ingredients);
        draft.steps = std::move(steps);
        return draft;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace RecipeStructurer
