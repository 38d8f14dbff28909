/*
 * Loads the recipe corpus and scores an importer's output against it. pagesWithoutData pairs each
 * HTML file with the JSON beside it. score compares given ingredient and step lines with the
 * expected ones through matches, which folds both sides with folded so that fraction spelling and
 * stray blanks do not count. CorpusScore values from several pages are summed with += before the
 * shares are read, and stepTexts turns a draft into the step lines that score expects.
 */
#include "support/PageCorpus.h"

#include "cuvo/platform/Json.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

namespace testing_support {

namespace {

// The string elements of a JSON array; other elements are skipped, and a null or non-array value
// gives an empty list.
std::vector<std::string> strings(const cuvo::platform::JsonValue* value) {
    std::vector<std::string> result;
    if (!value || !value->asArray())
        return result;
    for (const auto& entry : *value->asArray())
        if (const std::string* text = entry.asString())
            result.push_back(*text);
    return result;
}

// A line as it is compared: the same amount written with a vulgar fraction or with a slash is
// the same line ("1 ½ cups", "1½ cups" and "1 1/2 cups"), as are blanks inside parentheses.
std::string folded(const std::string& line) {
    static const std::pair<std::string_view, std::string_view> fractions[] = {
        {"\u00BD", "1/2"}, {"\u2153", "1/3"}, {"\u2154", "2/3"}, {"\u00BC", "1/4"},
        {"\u00BE", "3/4"}, {"\u2155", "1/5"}, {"\u2159", "1/6"}, {"\u215B", "1/8"},
        {"\u215C", "3/8"}, {"\u215D", "5/8"}, {"\u215E", "7/8"},
    };
    std::string result;
    // Fractions are checked first at each position because their glyphs span several bytes. Blanks
    // are kept only where they separate words: leading blanks, repeated blanks and a blank after
    // "(" are dropped, and a blank before ")" is taken back. "( 2 tbsp )" becomes "(2 tbsp)".
    for (std::size_t i = 0; i < line.size();) {
        bool replaced = false;
        for (const auto& [glyph, slashed] : fractions) {
            if (std::string_view(line).substr(i).starts_with(glyph)) {
                // A digit right before the glyph gets a blank so "1½" and "1 ½" both become "1
                // 1/2"; after "1 " the blank is already there.
                if (!result.empty() && result.back() >= '0' && result.back() <= '9')
                    result += ' ';
                result += slashed;
                i += glyph.size();
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        const char c = line[i++];
        if (c == ' ' && (result.empty() || result.back() == ' ' || result.back() == '('))
            continue;
        if (c == ')' && !result.empty() && result.back() == ' ')
            result.pop_back();
        result += c;
    }
    // A line that ends in blanks would otherwise keep one.
    while (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

// `given` is taken by value because matched entries are erased from it, so each given line
// satisfies at most one expected line. With expected {"salt", "salt"} and given {"salt"}, the
// result is 1.
std::size_t matches(const std::vector<std::string>& expected, std::vector<std::string> given) {
    std::size_t matched = 0;
    for (auto& line : given)
        line = folded(line);
    for (const auto& entry : expected) {
        auto found = std::ranges::find(given, folded(entry));
        if (found != given.end()) {
            ++matched;
            given.erase(found);
        }
    }
    return matched;
}

} // namespace

std::vector<CorpusPage> pagesWithoutData() {
    std::vector<std::filesystem::path> files;
    // The directory iterator gives no fixed order, so the paths are sorted to make the page order
    // repeatable.
    for (const auto& entry : std::filesystem::directory_iterator(fixturePath("pages-without-data")))
        if (entry.path().extension() == ".html")
            files.push_back(entry.path());
    std::ranges::sort(files);
    std::vector<CorpusPage> pages;
    for (const auto& file : files) {
        auto expected = cuvo::platform::Json::parse(
            readFile(std::filesystem::path(file).replace_extension(".json")));
        CorpusPage page;
        page.name = file.stem().string();
        page.html = readFile(file);
        // When the JSON does not parse, the page keeps empty lists and so expects nothing.
        if (expected) {
            page.ingredients = strings(expected->member("ingredients"));
            page.steps = strings(expected->member("steps"));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

// Totals are summed, not shares, so shares taken afterwards weight each page by its number of
// expected lines.
CorpusScore& CorpusScore::operator+=(const CorpusScore& other) {
    matchedIngredients += other.matchedIngredients;
    expectedIngredients += other.expectedIngredients;
    matchedSteps += other.matchedSteps;
    expectedSteps += other.expectedSteps;
    extraIngredients += other.extraIngredients;
    extraSteps += other.extraSteps;
    return *this;
}

double CorpusScore::ingredientShare() const {
    // No expected lines counts as a full score. Otherwise 3 of 4 matched gives 0.75.
    return expectedIngredients == 0 ? 1.0 : double(matchedIngredients) / expectedIngredients;
}

double CorpusScore::stepShare() const {
    return expectedSteps == 0 ? 1.0 : double(matchedSteps) / expectedSteps;
}

std::vector<std::string> stepTexts(const cuvo::model::RecipeDraft& draft) {
    std::vector<std::string> texts;
    for (const auto& step : draft.steps) {
        std::string text;
        for (const auto& paragraph : step.paragraphs)
            text += (text.empty() ? "" : " ") + paragraph;
        texts.push_back(text);
    }
    return texts;
}

CorpusScore score(const CorpusPage& page, const std::vector<std::string>& ingredients,
                  const std::vector<std::string>& steps) {
    CorpusScore result;
    result.matchedIngredients = matches(page.ingredients, ingredients);
    result.expectedIngredients = page.ingredients.size();
    result.matchedSteps = matches(page.steps, steps);
    result.expectedSteps = page.steps.size();
    // Cannot underflow: each match erases one given line, so matched is at most the number given.
    // With 5 given and 3 matched, 2 are extra.
    result.extraIngredients = ingredients.size() - result.matchedIngredients;
    result.extraSteps = steps.size() - result.matchedSteps;
    return result;
}

} // namespace testing_support
