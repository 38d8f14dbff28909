#include "RecipeBoundaries.h"

#include "LineClassification.h"
#include "RecipeDetails.h"
#include "cuvo/platform/Text.h"
#include "cuvo/structuring/RecipeTextParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cuvo::structuring::RecipeBoundaries {

namespace {

using document::TextLine;
using namespace LineClassification;

enum class Kind { skipped, details, ingredientHeading, methodHeading, otherHeading, amount, text };

// A title set this much taller than the body text of its page stands out as one.
constexpr double tallTitle = 1.2;
// Lines within this share of the tallest one are as tall as it.
constexpr double sameHeight = 0.95;
// Section headings this much taller than the text are set as headings; a title is then at
// least this much taller than they are.
constexpr double tallHeading = 1.1;
constexpr double tallerTitle = 1.05;
// A recipe's title stands at most this many lines above its ingredients (a byline, details, a
// summary of a few lines between them).
constexpr std::size_t titleWindow = 16;
// The parser takes a recipe's title from this many lines at its start.
constexpr std::size_t titleSearchLines = 8;
// An amount line is short; a block of this many of them begins a list of ingredients.
constexpr std::size_t amountCharacterLimit = 89;
constexpr std::size_t amountBlockLines = 2;
// Prose this long among the ingredients is the method, as the parser reads it.
constexpr std::size_t methodProseCharacters = 120;
// Without headings, a line this long after the amounts is the method, as the parser sorts them.
constexpr std::size_t shapeProseCharacters = 41;

// Lines that name a part of one recipe, not a recipe: "For the sauce", "To serve", "Filling:".
constexpr std::array<std::string_view, 5> partPrefixes = {"for ", "to make", "to serve",
                                                          "to finish", "to assemble"};

// "1. Mix", "12) Bake": a numbered step, whose number is no amount.
bool startsAsNumberedStep(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && digits < 3 && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    return digits >= 1 && digits <= 2 && digits + 1 < text.size() &&
           (text[digits] == '.' || text[digits] == ')') &&
           (text[digits + 1] == ' ' || text[digits + 1] == '\t');
}

// What the line is to the parser, in the order its rules look.
Kind kindOf(const TextLine& line) {
    const std::string text = platform::Text::trimmed(line.text);
    if (text.empty())
        return Kind::skipped;
    const std::string lower = platform::Text::lowercased(text);
    if (isNoise(lineKeyOfLowercased(lower)) || isStatusBar(text))
        return Kind::skipped;
    model::RecipeDraft details;
    if (RecipeDetails::read(text, details))
        return Kind::details;
    if (isHeading(lower, ingredientHeadings))
        return Kind::ingredientHeading;
    if (isHeading(lower, directionHeadings))
        return Kind::methodHeading;
    if (isHeading(lower, otherHeadings))
        return Kind::otherHeading;
    if (startsWithQuantity(text) && !startsAsNumberedStep(text) &&
        platform::Text::characterCount(text) <= amountCharacterLimit)
        return Kind::amount;
    return Kind::text;
}

// The lines of one part of the document (a page, a column) in order, by their index.
using Run = std::vector<std::size_t>;

// The run holds an ingredients heading and, after it, a method heading.
bool holdsRecipe(const Run& run, const std::vector<Kind>& kinds) {
    const auto ingredients = std::ranges::find_if(
        run, [&](std::size_t i) { return kinds[i] == Kind::ingredientHeading; });
    return std::any_of(ingredients, run.end(),
                       [&](std::size_t i) { return kinds[i] == Kind::methodHeading; });
}

// The order the lines are read in: as given, except that a page whose two columns each hold a
// recipe is read column by column (the reading order interleaves columns' blocks by height,
// which suits one recipe spread over two columns): what spans the columns above them first,
// then the left column, the right one, and what spans them below.
Run readingOrder(const std::vector<TextLine>& lines, const std::vector<Kind>& kinds) {
    Run order;
    order.reserve(lines.size());
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = start;
        std::array<Run, 2> columns;
        std::array<Run, 2> spanning; // above the columns, and after their first line
        for (; end < lines.size() && lines[end].page == lines[start].page; ++end) {
            const int column = lines[end].column;
            if (column == 0 || column == 1)
                columns[static_cast<std::size_t>(column)].push_back(end);
            else
                spanning[columns[0].empty() && columns[1].empty() ? 0 : 1].push_back(end);
        }
        if (holdsRecipe(columns[0], kinds) && holdsRecipe(columns[1], kinds)) {
            for (const Run* run : {&spanning[0], &columns[0], &columns[1], &spanning[1]})
                order.insert(order.end(), run->begin(), run->end());
        } else {
            for (std::size_t i = start; i < end; ++i)
                order.push_back(i);
        }
        start = end;
    }
    return order;
}

bool namesPartOfRecipe(std::string_view text) {
    const std::string lower = platform::Text::lowercased(text);
    return lower.ends_with(':') || lower.starts_with("by ") ||
           std::ranges::any_of(partPrefixes,
                               [&](std::string_view prefix) { return lower.starts_with(prefix); });
}

// Every word of four letters or more starts with a capital: "Lemon Drizzle Cake", "Pasta e
// Fagioli", "SHAKSHUKA".
bool isWrittenAsHeading(std::string_view text) {
    bool sawWord = false;
    for (const std::string& word : platform::Text::split(text, " ")) {
        if (platform::Text::characterCount(word) < 4)
            continue;
        std::size_t position = 0;
        const char32_t first = platform::Text::nextCodePoint(word, position);
        if (!platform::Text::isLetter(first) || platform::Text::isLowercaseLetter(first))
            return false;
        sawWord = true;
    }
    return sawWord;
}

// The recipe's title among the lines at `from` to `to` (positions in `order`), where the recipe
// before has ended: see the header.
// A title below `lowest` is a part's heading under the recipe's own title.
std::optional<std::size_t> titleBetween(const std::vector<TextLine>& lines,
                                        const std::vector<Kind>& kinds, const Run& order,
                                        std::size_t from, std::size_t to, double lowest) {
    std::vector<std::size_t> candidates;
    double tallest = 0;
    for (std::size_t at = from; at < to; ++at) {
        const TextLine& line = lines[order[at]];
        const std::string text = platform::Text::trimmed(line.text);
        const bool startsPart = at == 0 || lines[order[at - 1]].page != line.page ||
                                lines[order[at - 1]].column != line.column;
        if (kinds[order[at]] != Kind::text || !isTitleCandidate(text) || namesPartOfRecipe(text) ||
            !(line.startsBlock || line.afterParagraphBreak || startsPart) ||
            line.relativeHeight < lowest)
            continue;
        candidates.push_back(at);
        tallest = std::max(tallest, line.relativeHeight);
    }
    const auto latest = [&](auto&& fits) -> std::optional<std::size_t> {
        const auto found = std::ranges::find_if(candidates.rbegin(), candidates.rend(), fits);
        return found == candidates.rend() ? std::nullopt : std::optional(*found);
    };
    const auto lineAt = [&](std::size_t at) -> const TextLine& { return lines[order[at]]; };
    if (tallest >= tallTitle)
        return latest(
            [&](std::size_t at) { return lineAt(at).relativeHeight >= sameHeight * tallest; });
    if (auto atTop = latest([&](std::size_t at) {
            return lineAt(at - 1).page != lineAt(at).page ||
                   lineAt(at - 1).column != lineAt(at).column;
        }))
        return atTop;
    if (auto heading = latest([&](std::size_t at) {
            return isWrittenAsHeading(platform::Text::trimmed(lineAt(at).text));
        }))
        return heading;
    return latest([&](std::size_t at) { return lineAt(at).afterParagraphBreak; });
}

// A block of amount lines starts at `at`: it and the next lines that are not skipped.
bool startsAmountBlock(const std::vector<Kind>& kinds, const Run& order, std::size_t at) {
    std::size_t amounts = 0;
    for (std::size_t next = at; next < order.size() && amounts < amountBlockLines; ++next) {
        const Kind kind = kinds[order[next]];
        if (kind == Kind::skipped)
            continue;
        if (kind != Kind::amount)
            return false;
        ++amounts;
    }
    return amounts == amountBlockLines;
}

// The height of the first recipe's title: the tallest of the lines that may be one, of those in
// the column its ingredients begin in when there are any (a heading across two recipes side by
// side is the page's, not the first recipe's).
double firstTitleHeight(const std::vector<const TextLine*>& candidates, int column) {
    double tallest = 0;
    double tallestInColumn = 0;
    for (const TextLine* line : candidates) {
        tallest = std::max(tallest, line->relativeHeight);
        if (line->column == column)
            tallestInColumn = std::max(tallestInColumn, line->relativeHeight);
    }
    return tallestInColumn > 0 ? tallestInColumn : tallest;
}

// The positions in `order` where a recipe after the first begins.
std::vector<std::size_t> boundaries(const std::vector<TextLine>& lines,
                                    const std::vector<Kind>& kinds, const Run& order) {
    enum class Section { none, ingredients, method, other };
    Section section = Section::none;
    // The position of the first line of the method of the recipe being read; none yet.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t firstMethodLine = none;
    bool ingredientsByShape = false; // begun by amounts, without a heading
    // The height of the recipe's section headings. Where they are set taller than the text, a
    // recipe's title is taller still, and a heading no taller than they are names a part of the
    // recipe ("Pastry", "Filling").
    double headingHeight = 0;
    // The height of the recipe's title: the tallest line that may be one at its start. The next
    // recipe's title is as tall; a part's heading ("## Filling" under "# Apple Pie") is not.
    double titleHeight = 0;
    // The first recipe's lines that may be its title, before its ingredients.
    std::vector<const TextLine*> preamble;
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < order.size(); ++at) {
        const Kind kind = kinds[order[at]];
        const TextLine& line = lines[order[at]];
        if (section == Section::none && kind == Kind::text && preamble.size() < titleSearchLines &&
            isTitleCandidate(platform::Text::trimmed(line.text)))
            preamble.push_back(&line);
        if (section == Section::none && (kind == Kind::ingredientHeading || kind == Kind::amount))
            titleHeight = firstTitleHeight(preamble, line.column);
        const bool amountsBegin = kind == Kind::amount && section != Section::ingredients &&
                                  startsAmountBlock(kinds, order, at);
        const bool ingredientsBegin = kind == Kind::ingredientHeading || amountsBegin;
        if (ingredientsBegin && firstMethodLine != none) {
            // The recipe before keeps at least the first line of its method.
            const double lowest =
                std::max(headingHeight >= tallHeading ? headingHeight * tallerTitle : 0,
                         sameHeight * titleHeight);
            // The title stands a few lines above the ingredients at the most; a hostile file of
            // headings is not searched back to its start each time.
            const std::size_t from =
                std::max(firstMethodLine + 1, at > titleWindow ? at - titleWindow : 0);
            if (auto title = titleBetween(lines, kinds, order, from, at, lowest)) {
                starts.push_back(*title);
                firstMethodLine = none;
                headingHeight = 0;
                titleHeight = lines[order[*title]].relativeHeight;
            }
        }
        if (kind == Kind::ingredientHeading || kind == Kind::methodHeading)
            headingHeight = std::max(headingHeight, line.relativeHeight);
        if (ingredientsBegin) {
            section = Section::ingredients;
            ingredientsByShape = amountsBegin;
            continue;
        }
        switch (kind) {
        case Kind::methodHeading:
            section = Section::method;
            break;
        case Kind::otherHeading:
            if (section != Section::none)
                section = Section::other;
            break;
        case Kind::text:
        case Kind::amount: {
            const std::string text = platform::Text::trimmed(line.text);
            const std::size_t length = platform::Text::characterCount(text);
            if (section == Section::ingredients &&
                (startsAsNumberedStep(text) || length >= methodProseCharacters ||
                 (ingredientsByShape && kind == Kind::text && length >= shapeProseCharacters)))
                section = Section::method;
            if (section == Section::method && firstMethodLine == none)
                firstMethodLine = at;
            break;
        }
        default:
            break;
        }
    }
    return starts;
}

bool isRecipe(const std::vector<TextLine>& lines) {
    const model::RecipeDraft draft = RecipeTextParser::parse(lines);
    return !draft.ingredients.empty() && !draft.steps.empty();
}

} // namespace

std::vector<std::vector<TextLine>> recipes(const std::vector<TextLine>& lines) {
    std::vector<Kind> kinds;
    kinds.reserve(lines.size());
    for (const TextLine& line : lines)
        kinds.push_back(kindOf(line));
    const Run order = readingOrder(lines, kinds);
    const std::vector<std::size_t> starts = boundaries(lines, kinds, order);
    if (starts.empty())
        return {lines};

    std::vector<std::vector<TextLine>> parts(1);
    std::size_t next = 0;
    for (std::size_t at = 0; at < order.size(); ++at) {
        if (next < starts.size() && starts[next] == at) {
            parts.emplace_back();
            ++next;
        }
        parts.back().push_back(lines[order[at]]);
    }
    // A part without ingredients or steps of its own belongs to the recipe before (the first
    // part, to the one after).
    std::vector<std::vector<TextLine>> result;
    for (std::vector<TextLine>& part : parts) {
        if (result.empty() || isRecipe(part)) {
            result.push_back(std::move(part));
            continue;
        }
        result.back().insert(result.back().end(), part.begin(), part.end());
    }
    if (result.size() > 1 && !isRecipe(result.front())) {
        result[1].insert(result[1].begin(), result.front().begin(), result.front().end());
        result.erase(result.begin());
    }
    if (result.size() == 1)
        return {lines}; // as the document gives them, not as they were put apart
    return result;
}

} // namespace cuvo::structuring::RecipeBoundaries
