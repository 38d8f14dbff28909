#include "cuvo/structuring/RecipeTextParser.h"

#include "AmountRepair.h"
#include "LineClassification.h"
#include "RecipeDetails.h"
#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace cuvo::structuring {

namespace RecipeTextParser {

namespace {

using LineClassification::directionHeadings;
using LineClassification::ingredientHeadings;
using LineClassification::isHeading;
using LineClassification::isNoise;
using LineClassification::isStatusBar;
using LineClassification::isTitleCandidate;
using LineClassification::lineKeyOfLowercased;
using LineClassification::otherHeadings;
using LineClassification::ParagraphBreaks;
using LineClassification::startsParagraph;
using LineClassification::startsWithQuantity;

// "Step 3", "STEP 3:", "step3" alone on a line.
constexpr std::string_view stepMarkerPattern = R"((?i)step\s*(\d+)\s*:?)";

// "1. Mix…" or "2) Bake…": group 2 is the step's text.
constexpr std::string_view numberedStepPattern = R"(^(\d{1,2})[.)]\s+(.*)$)";

// An ingredient line longer than this is the method's first paragraph.
constexpr std::size_t ingredientCharacterLimit = 119;
// Without headings, an amount line longer than this is not an ingredient.
constexpr std::size_t fallbackIngredientCharacterLimit = 89;
// Without headings, a line this short among the ingredients is a sub-heading, not method.
constexpr std::size_t fallbackSubheadingCharacterLimit = 41;

// Title candidates are taken from this many preamble lines.
constexpr std::size_t titleSearchLineCount = 8;
// A title set in large type may wrap: the following lines of about its height (within these
// fractions of it) that do not start a block continue it.
constexpr double titleContinuationLowestHeight = 0.85;
constexpr double titleContinuationHighestHeight = 1.15;
// Only a paragraph longer than this can be the summary.
constexpr std::size_t summaryMinimumCharacters = 40;

constexpr std::string_view bylineSeparator = "•";
// A line after the title that holds one of these, or starts with "by", is a byline.
constexpr std::string_view middleDot = "·";
constexpr std::string_view bylineMarks[] = {bylineSeparator, middleDot};
constexpr std::string_view authorWord = "By ";

const platform::LazyRegex stepMarkerRegex{stepMarkerPattern};
const platform::LazyRegex numberedStepRegex{numberedStepPattern};

// A new ingredient line: bullet removed, amount put right.
std::string cleanedIngredient(std::string_view text) {
    return AmountRepair::repaired(LineClassification::withoutBullet(text));
}

// A number alone on a line, of at most this many digits (a step's number, a page's).
constexpr std::size_t bareNumberDigits = 4;

std::optional<std::size_t> bareNumber(std::string_view text) {
    if (text.empty() || text.size() > bareNumberDigits ||
        !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::size_t number = 0;
    for (const char c : text)
        number = number * 10 + static_cast<std::size_t>(c - '0');
    return number;
}

bool startsWithLowercaseLetter(std::string_view text) {
    if (text.empty())
        return false;
    std::size_t position = 0;
    return platform::Text::isLowercaseLetter(platform::Text::nextCodePoint(text, position));
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A heading with its note is short, and starts with a letter: most lines need not be
// lower-cased to tell they are none.
constexpr std::size_t headingMaximumBytes = 64;

// The text without the spaces and tabs around it.
std::string_view withoutSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool mayBeHeading(std::string_view text) {
    return text.size() <= headingMaximumBytes && !(text.front() >= '0' && text.front() <= '9');
}

bool isAnyHeading(std::string_view lowercased) {
    return isHeading(lowercased, ingredientHeadings) || isHeading(lowercased, directionHeadings) ||
           isHeading(lowercased, otherHeadings);
}

// How the paragraphs of each line end. The lines between two headings mark their paragraphs'
// ends when one of them, after the first, comes after a paragraph break: their author set
// paragraphs apart by blank lines or wide gaps, and lines without one run on. So do lines of
// one paragraph alone that a break sets apart from their heading and that wrap (a line of them
// starts in lower case); unwrapped lines without breaks between them may each be a paragraph.
std::vector<ParagraphBreaks> paragraphBreaks(const std::vector<document::TextLine>& lines) {
    std::vector<ParagraphBreaks> result(lines.size(), ParagraphBreaks::blocks);
    for (std::size_t start = 0; start < lines.size();) {
        bool breakAfterFirst = false;
        bool breakBeforeFirst = false;
        bool wraps = false;
        bool sawText = false;
        std::size_t end = start;
        for (; end < lines.size(); ++end) {
            const std::string_view text = withoutSpaces(lines[end].text);
            if (text.empty())
                continue;
            if (mayBeHeading(text) &&
                isAnyHeading(platform::Text::lowercased(platform::Text::trimmed(text)))) {
                if (sawText)
                    break;
                continue;
            }
            (sawText ? breakAfterFirst : breakBeforeFirst) |= lines[end].afterParagraphBreak;
            wraps = wraps || (sawText && startsWithLowercaseLetter(text));
            sawText = true;
        }
        if (breakAfterFirst || (breakBeforeFirst && wraps))
            std::fill(result.begin() + static_cast<std::ptrdiff_t>(start),
                      result.begin() + static_cast<std::ptrdiff_t>(end), ParagraphBreaks::marked);
        start = end;
    }
    return result;
}

enum class Section { none, ingredients, method, other };

// The working state of one parse.
struct Parse {
    model::RecipeDraft draft;
    Section section = Section::none;
    bool sawIngredientHeading = false;
    bool sawMethodHeading = false;
    bool numberedSteps = false;
    // Every line is a paragraph of its own: none continues another.
    bool linesStandAlone = false;
    // How the paragraphs of the line being read end.
    ParagraphBreaks breaks = ParagraphBreaks::blocks;
    // The line before, when it was a line of details.
    std::string detailLine;
    std::vector<document::TextLine> preamble;
    std::vector<std::string> ingredients;
    std::vector<bool> uncertainAmounts; // one for each ingredient line
    std::vector<model::RecipeStep> steps;
    std::string paragraph;

    void addIngredient(const document::TextLine& line, std::string text) {
        ingredients.push_back(std::move(text));
        uncertainAmounts.push_back(line.uncertainAmount);
    }

    void flushParagraph() {
        std::string finished = platform::Text::trimmed(paragraph);
        paragraph.clear();
        if (finished.empty())
            return;
        if (steps.empty())
            steps.emplace_back();
        steps.back().paragraphs.push_back(std::move(finished));
    }

    void startStep() {
        flushParagraph();
        // A marker right after another marker reuses its still empty step.
        if (!steps.empty() && steps.back().paragraphs.empty())
            return;
        steps.emplace_back();
    }

    void read(const document::TextLine& line);
    void readIngredient(const document::TextLine& line, const std::string& text);
    void readMethod(const document::TextLine& line, const std::string& text);
    void addToParagraph(const document::TextLine& line, const std::string& text);
    void sortLinesByShape();
    void readPreamble();
    bool readByline(std::string_view byline);
    model::RecipeDraft finish();
};

void Parse::read(const document::TextLine& line) {
    const std::string text = platform::Text::trimmed(line.text);
    if (text.empty())
        return;
    const std::string lower = platform::Text::lowercased(text);
    if (isNoise(lineKeyOfLowercased(lower)))
        return;
    if (isStatusBar(text))
        return;
    // A line of details may wrap onto the next line of its block.
    const bool continuesDetails = !line.startsBlock && !detailLine.empty();
    const std::string previousDetails = std::exchange(detailLine, {});
    if (RecipeDetails::read(text, draft)) {
        detailLine = text;
        return;
    }
    if (continuesDetails && RecipeDetails::readWrapped(previousDetails, text, draft))
        return;
    if (const auto number = bareNumber(text)) {
        // The number of the next step, set apart from its text; any other is a page's folio.
        if (section == Section::method && *number == steps.size() + 1) {
            startStep();
            numberedSteps = true;
        }
        return;
    }
    if (isHeading(lower, ingredientHeadings)) {
        // The paragraph in progress is kept: a method paragraph interrupted by ingredient lines
        // (two columns read into one stream) goes on when the method resumes.
        sawIngredientHeading = true;
        section = Section::ingredients;
        return;
    }
    if (isHeading(lower, directionHeadings)) {
        flushParagraph();
        section = Section::method;
        sawMethodHeading = true;
        return;
    }
    if (section == Section::none) {
        preamble.push_back(line);
        return;
    }
    if (isHeading(lower, otherHeadings)) {
        flushParagraph();
        section = Section::other;
        return;
    }
    switch (section) {
    case Section::ingredients:
        readIngredient(line, text);
        break;
    case Section::method:
        readMethod(line, text);
        break;
    case Section::none:
    case Section::other:
        break;
    }
}

void Parse::readIngredient(const document::TextLine& line, const std::string& text) {
    if (!linesStandAlone && !ingredients.empty() && !line.startsBlock) {
        std::string& last = ingredients.back();
        if (startsWithLowercaseLetter(text) || last.ends_with(',') || last.ends_with('(')) {
            last += ' ';
            last += text;
            return;
        }
    }
    if (platform::Text::characterCount(text) > ingredientCharacterLimit) {
        // Prose this long is method text, even without a method heading. A method paragraph that
        // ingredient lines interrupted may still be open: the line continues it or ends it by
        // the paragraph rule, so that none of its text is lost.
        section = Section::method;
        addToParagraph(line, text);
        return;
    }
    addIngredient(line, cleanedIngredient(text));
}

// Every step marker holds "tep" (only the "s" has another case form, the long s).
bool mayBeStepMarker(std::string_view text) {
    for (std::size_t start = 0; start + 3 <= text.size(); ++start)
        if ((text[start] | 0x20) == 't' && (text[start + 1] | 0x20) == 'e' &&
            (text[start + 2] | 0x20) == 'p')
            return true;
    return false;
}

// A numbered step starts with a digit, which is never an ASCII character other than 0 to 9.
bool mayBeNumberedStep(std::string_view text) {
    return !text.empty() &&
           (static_cast<unsigned char>(text[0]) >= 0x80 || (text[0] >= '0' && text[0] <= '9'));
}

void Parse::readMethod(const document::TextLine& line, const std::string& text) {
    if (mayBeStepMarker(text) && stepMarkerRegex().matchesWhole(text)) {
        startStep();
        numberedSteps = true;
        return;
    }
    const auto numbered =
        mayBeNumberedStep(text) ? numberedStepRegex().firstMatch(text) : std::nullopt;
    if (numbered) {
        startStep();
        paragraph = numbered->group(2).value_or("");
        numberedSteps = true;
        return;
    }
    addToParagraph(line, text);
}

void Parse::addToParagraph(const document::TextLine& line, const std::string& text) {
    if (!paragraph.empty() && (linesStandAlone || startsParagraph(line, paragraph, breaks)))
        flushParagraph();
    if (paragraph.empty()) {
        paragraph = text;
    } else {
        paragraph += ' ';
        paragraph += text;
    }
}

void Parse::sortLinesByShape() {
    std::vector<document::TextLine> methodLines;
    std::vector<document::TextLine> newPreamble;
    for (auto& line : preamble) {
        const std::string& text = line.text;
        if (methodLines.empty() && startsWithQuantity(text) &&
            platform::Text::characterCount(text) <= fallbackIngredientCharacterLimit) {
            addIngredient(line, cleanedIngredient(text));
        } else if (ingredients.empty()) {
            newPreamble.push_back(std::move(line));
        } else if (methodLines.empty() &&
                   platform::Text::characterCount(text) < fallbackSubheadingCharacterLimit) {
            newPreamble.push_back(std::move(line));
        } else {
            methodLines.push_back(std::move(line));
        }
    }
    std::vector<std::string> methodParagraphs;
    if (linesStandAlone) {
        for (const auto& line : methodLines)
            if (std::string text = platform::Text::trimmed(line.text); !text.empty())
                methodParagraphs.push_back(std::move(text));
    } else {
        methodParagraphs = paragraphs(methodLines);
    }
    for (auto& text : methodParagraphs)
        steps.emplace_back(std::nullopt, std::vector<std::string>{std::move(text)});
    preamble = std::move(newPreamble);
}

bool continuesTitle(const document::TextLine& line, const document::TextLine& titleLine) {
    return !line.startsBlock &&
           line.relativeHeight >= titleContinuationLowestHeight * titleLine.relativeHeight &&
           line.relativeHeight <= titleContinuationHighestHeight * titleLine.relativeHeight;
}

void Parse::readPreamble() {
    const std::size_t searched = std::min(preamble.size(), titleSearchLineCount);
    std::optional<std::size_t> titleIndex;
    for (std::size_t i = 0; i < searched; ++i) {
        if (!isTitleCandidate(preamble[i].text))
            continue;
        if (!titleIndex || preamble[i].relativeHeight > preamble[*titleIndex].relativeHeight)
            titleIndex = i;
    }
    if (!titleIndex)
        return;
    const document::TextLine& titleLine = preamble[*titleIndex];
    draft.title = titleLine.text;

    // A title in large type wraps over two or three lines of about the same height.
    std::size_t afterTitle = *titleIndex + 1;
    while (afterTitle < preamble.size() && continuesTitle(preamble[afterTitle], titleLine)) {
        const std::string continuation = platform::Text::trimmed(preamble[afterTitle].text);
        if (!continuation.empty()) {
            if (draft.title == titleLine.text)
                draft.title = platform::Text::trimmed(draft.title);
            draft.title += ' ';
            draft.title += continuation;
        }
        ++afterTitle;
    }

    const std::vector<document::TextLine> after(
        preamble.begin() + static_cast<std::ptrdiff_t>(afterTitle), preamble.end());
    const bool bylineRead = !after.empty() && readByline(after.front().text);

    std::vector<document::TextLine> body;
    for (std::size_t i = bylineRead ? 1 : 0; i < after.size(); ++i)
        if (!contains(after[i].text, bylineSeparator))
            body.push_back(after[i]);
    std::size_t longest = summaryMinimumCharacters;
    for (auto& candidate : paragraphs(body)) {
        const std::size_t length = platform::Text::characterCount(candidate);
        if (length > longest) {
            longest = length;
            draft.summary = std::move(candidate);
        }
    }
}

bool Parse::readByline(std::string_view byline) {
    if (!std::ranges::any_of(bylineMarks,
                             [&](std::string_view mark) { return contains(byline, mark); }) &&
        !platform::Text::lowercased(byline).starts_with("by "))
        return false;
    // "Food Site • By Jane Doe · Serves 4": the name after "By", the publisher before it, the
    // details anywhere.
    std::optional<std::string> author;
    std::vector<std::string> before, after;
    for (const std::string& part : RecipeDetails::parts(byline)) {
        if (!author && (author = RecipeDetails::author(part)))
            continue;
        if (RecipeDetails::readPart(part, draft))
            continue;
        (author ? after : before).push_back(part);
    }
    if (!author) {
        // No name after "By": a site and a name, or a name alone, between the marks only (a
        // name may hold a comma or end with a full stop).
        before.clear();
        for (const std::string& piece : platform::Text::split(byline, bylineSeparator))
            for (std::string part : platform::Text::split(piece, middleDot)) {
                part = platform::Text::trimmed(part);
                if (part.starts_with(authorWord))
                    part.erase(0, authorWord.size());
                if (!part.empty() && !RecipeDetails::readPart(part, draft))
                    before.push_back(std::move(part));
            }
        if (before.empty())
            return true;
        author = before[before.size() >= 2 ? 1 : 0];
        before.resize(before.size() >= 2 ? 1 : 0);
    }
    if (draft.author.empty()) {
        draft.author = std::move(*author);
        if (!before.empty())
            draft.publisher = before.front();
    }
    // Prose after the name ("By Jane Doe, who has made these for years") is the summary's.
    return before.size() <= 1 && after.empty();
}

model::RecipeDraft Parse::finish() {
    flushParagraph();
    if (!sawIngredientHeading && !sawMethodHeading) {
        sortLinesByShape();
    } else if (!numberedSteps && steps.size() == 1) {
        // Unnumbered method text: each paragraph is a step of its own.
        std::vector<std::string> onlyStepParagraphs = std::move(steps.front().paragraphs);
        steps.clear();
        for (auto& text : onlyStepParagraphs)
            steps.emplace_back(std::nullopt, std::vector<std::string>{std::move(text)});
    }
    readPreamble();
    // Empty lines go; the marks follow the lines that stay.
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < ingredients.size(); ++i) {
        if (ingredients[i].empty())
            continue;
        if (uncertainAmounts[i])
            draft.uncertainAmounts.push_back(kept.size());
        kept.push_back(std::move(ingredients[i]));
    }
    ingredients = std::move(kept);
    AmountRepair::repairList(ingredients);
    std::erase_if(steps, [](const model::RecipeStep& step) { return step.paragraphs.empty(); });
    draft.ingredients = std::move(ingredients);
    draft.steps = std::move(steps);
    return std::move(draft);
}

} // namespace

model::RecipeDraft parse(const std::vector<document::TextLine>& lines) {
    Parse state;
    const std::vector<ParagraphBreaks> breaks = paragraphBreaks(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        state.breaks = breaks[i];
        state.read(lines[i]);
    }
    return state.finish();
}

model::RecipeDraft parseStandaloneLines(const std::vector<document::TextLine>& lines) {
    Parse state;
    state.linesStandAlone = true;
    for (const auto& line : lines)
        state.read(line);
    return state.finish();
}

std::vector<std::string> paragraphs(const std::vector<document::TextLine>& lines) {
    std::vector<std::string> result;
    const std::vector<ParagraphBreaks> breaks = paragraphBreaks(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = platform::Text::trimmed(lines[i].text);
        if (text.empty())
            continue;
        if (result.empty() || startsParagraph(lines[i], result.back(), breaks[i])) {
            result.push_back(std::move(text));
        } else {
            result.back() += ' ';
            result.back() += text;
        }
    }
    return result;
}

} // namespace RecipeTextParser

} // namespace cuvo::structuring
