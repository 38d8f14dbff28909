#include "cuvo/structuring/RecipeStructurer.h"

#include "cuvo/platform/Http.h"
#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"
#include "cuvo/structuring/GeneratedRecipe.h"
#include "cuvo/structuring/RecipeTextParser.h"

#include <exception>
#include <string>

namespace cuvo::structuring {

namespace RecipeStructurer {

namespace {

constexpr std::string_view unexplained = "The language model failed without saying why.";

// A step number the model copied into the text: "Step 2:", "2)", "10.".
const platform::LazyRegex stepNumberPattern{"(?i)^\\s*(?:step\\s*)?\\d{1,2}[.):]\\s*"};

// Lower-cased, with everything but letters, marks and digits removed: "1 cup (240 ml) flour"
// becomes "1cup240mlflour".
std::string normalized(std::string_view value) {
    std::string result;
    platform::Text::forEachCodePoint(platform::Text::lowercased(value), [&](char32_t c) {
        if (platform::Text::isAlphanumeric(c))
            result += platform::Text::fromCodePoint(c);
    });
    return result;
}

} // namespace

std::string prompt(const std::vector<document::TextLine>& lines) {
    std::string joined;
    for (const std::string& paragraph : RecipeTextParser::paragraphs(lines)) {
        if (!joined.empty())
            joined += "\n\n";
        joined += paragraph;
    }
    return std::string(promptPrefix) + platform::Text::characterPrefix(joined, textLimit);
}

Outcome structure(const std::vector<document::TextLine>& lines,
                  const platform::LanguageModel* model) {
    if (!model)
        return {};
    platform::JsonValue content;
    try {
        model->checkAvailable();
        content = model->respond(instructions, prompt(lines), GeneratedRecipe::schema(), true);
    } catch (const platform::Http::Error& error) {
        return {std::nullopt, Failure{error.what(), error.detail()}};
    } catch (const std::exception& error) {
        return {std::nullopt, Failure{error.what(), {}}};
    } catch (...) {
        return {std::nullopt, Failure{std::string(unexplained), {}}};
    }

    try {
        GeneratedRecipe generated;
        try {
            generated = GeneratedRecipe::fromContent(content);
        } catch (const std::exception& error) {
            return {std::nullopt, Failure{std::string(notARecipe), error.what()}};
        }

        std::vector<std::string> sourceIndex;
        sourceIndex.reserve(lines.size());
        for (const document::TextLine& line : lines)
            sourceIndex.push_back(normalized(line.text));

        // Only ingredient lines that stand in the source text, in a line not much longer than
        // the ingredient itself, are kept: the model must not invent or pull them out of the
        // method.
        std::vector<std::string> ingredients;
        for (const std::string& ingredient : generated.ingredients) {
            std::string trimmed = platform::Text::trimmed(ingredient);
            std::string key = normalized(trimmed);
            if (key.empty())
                continue;
            std::size_t keyLength = platform::Text::characterCount(key);
            for (const std::string& source : sourceIndex)
                if (source.find(key) != std::string::npos &&
                    platform::Text::characterCount(source) < 2 * keyLength + 8) {
                    ingredients.push_back(trimmed);
                    break;
                }
        }
        if (ingredients.empty() && generated.steps.empty())
            return {};

        std::vector<model::RecipeStep> steps;
        for (const GeneratedStep& step : generated.steps) {
            std::vector<std::string> paragraphs;
            for (const std::string& paragraph : step.paragraphs) {
                std::string cleaned =
                    platform::Text::trimmed(stepNumberPattern().replacingAll(paragraph, ""));
                if (!cleaned.empty())
                    paragraphs.push_back(std::move(cleaned));
            }
            if (!paragraphs.empty())
                steps.emplace_back(std::nullopt, std::move(paragraphs));
        }

        model::RecipeDraft draft;
        draft.title = generated.title;
        draft.author = generated.author;
        draft.publisher = generated.source;
        draft.summary = generated.summary;
        draft.yield = generated.yield;
        if (generated.totalMinutes > 0)
            draft.totalMinutes = generated.totalMinutes;
        draft.ingredients = std::move(ingredients);
        draft.steps = std::move(steps);
        return {std::move(draft), std::nullopt};
    } catch (...) {
        // The checks of an answer that was a recipe do not fail but for want of memory: the
        // rules' draft stands.
        return {};
    }
}

} // namespace RecipeStructurer

} // namespace cuvo::structuring
