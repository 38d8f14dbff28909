#include "AmountRepair.h"

#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace cuvo::structuring::AmountRepair {

namespace {

// Units of measure, lower case: what a misread one may stand before, even the "I" that is a word
// in a sentence ("I tbsp" is an amount, "I like" is not).
constexpr std::string_view measures[] = {
    "tsp",         "tsps",        "teaspoon",   "teaspoons",   "tbsp",   "tbsps", "tbs",
    "tbl",         "tblsp",       "tablespoon", "tablespoons", "cup",    "cups",  "ml",
    "millilitres", "milliliters", "l",          "litre",       "litres", "liter", "liters",
    "dl",          "cl",          "oz",         "ounce",       "ounces", "lb",    "lbs",
    "pound",       "pounds",      "g",          "gram",        "grams",  "kg",    "kilo",
    "kilos",       "pint",        "pints",      "quart",       "quarts", "qt",    "gallon",
    "gallons",
};
// Counted units that are also verbs or nouns of a sentence ("I can", "I stick to"): only a
// misreading that is no word ("l", "|") stands for a one before them.
constexpr std::string_view countedUnits[] = {
    "can",   "cans",  "tin",    "tins",  "stick",  "sticks",  "clove",  "cloves",  "pinch",
    "bunch", "sprig", "sprigs", "slice", "slices", "handful", "packet", "packets",
};
static_assert(platform::Text::hasNoEmptyWord(measures));
static_assert(platform::Text::hasNoEmptyWord(countedUnits));

// Spoons, as recipes write them after amounts. A word one letter off one of them ("tse", "tbosp")
// is that spoon misread, unless it is a word of its own.
constexpr std::string_view spoons[] = {"tsp", "tbsp"};
constexpr std::string_view wordsNearSpoons[] = {"tap", "top", "tip", "step", "stop", "tbs"};

// Millilitres glued to their amount with the l read as a sign or a capital I ("100m!", "400nI"),
// or with a bracket after them.
constexpr std::string_view millilitreMisreadings[] = {"m!", "mI", "m|", "nI", "n!", "ml]", "ml|"};
// A word glued to an amount is a missed space when it has at least this many letters (fewer are
// "1st", "2nd", "10am").
constexpr std::size_t gluedWordLetters = 3;

constexpr std::string_view vulgarFractions[] = {"½", "¼", "¾", "⅓", "⅔", "⅛", "⅜", "⅝", "⅞"};

// The letter o read where a zero was printed: after a digit and before a digit or a metric unit.
constexpr std::string_view zeroPattern =
    R"((?<=\d)[oO](?=\d|ml\b|g\b|kg\b|l\b|cl\b|\s?[gG]rams?\b))";
// The letter s read where a five was printed: after a digit, in an amount glued to its metric
// unit ("2soml" is 250ml).
constexpr std::string_view fivePattern = R"((?<=\d)[sS](?=[0-9oO]*(?:ml|g|kg|l|cl)\b))";
const platform::LazyRegex zeroRegex{zeroPattern};
const platform::LazyRegex fiveRegex{fivePattern};

// "2. eggs": a number, a full stop, white space, then no digit (a decimal has none between).
constexpr std::string_view strayStopPattern = R"(^(\d{1,3})\.\s+(?=\D))";
// "1. 2 eggs" or "2) salt": the number of a numbered list's line.
constexpr std::string_view listNumberPattern = R"(^(\d{1,2})[.)]\s)";
const platform::LazyRegex strayStopRegex{strayStopPattern};
const platform::LazyRegex listNumberRegex{listNumberPattern};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A one read as a letter or a bar. "l" and "|" are no words; "I" and "L" are, and stand for a
// one only before a measure, a fraction or digits.
bool isMisreadOne(char c) {
    return c == 'l' || c == 'I' || c == 'L' || c == '|';
}
bool isWordlessOne(char c) {
    return c == 'l' || c == '|';
}

bool startsWithVulgarFraction(std::string_view text) {
    return std::ranges::any_of(vulgarFractions,
                               [&](std::string_view f) { return text.starts_with(f); });
}

// "1/2", "3/4": a slashed fraction.
bool startsWithSlashedFraction(std::string_view text) {
    return text.size() >= 3 && isDigit(text[0]) && text[1] == '/' && isDigit(text[2]);
}

// The word lower-cased, without a full stop after it ("Tbsp." is "tbsp").
std::string unitKey(std::string_view word) {
    if (word.ends_with('.'))
        word.remove_suffix(1);
    return platform::Text::asciiLowercased(word);
}

template <std::size_t N> bool isIn(const std::string_view (&list)[N], std::string_view key) {
    return std::ranges::find(list, key) != std::ranges::end(list);
}

// Pounds with a capital I for the l: "Ib", "Ibs".
bool isMisreadPounds(std::string_view word) {
    return word == "Ib" || word == "Ibs" || word == "Ib." || word == "Ibs.";
}

bool isMeasure(std::string_view word) {
    return isIn(measures, unitKey(word)) || isMisreadPounds(word);
}

// The words of a line as byte ranges, cut at spaces and tabs.
struct Span {
    std::size_t begin, end;
};
std::vector<Span> wordSpans(std::string_view line) {
    std::vector<Span> spans;
    for (std::size_t position = 0; position < line.size();) {
        const std::size_t begin = line.find_first_not_of(" \t", position);
        if (begin == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find_first_of(" \t", begin), line.size());
        spans.push_back({begin, end});
        position = end;
    }
    return spans;
}

// A word of an amount: digits, fractions, and the marks between them ("1", "½", "1/2", "1-2",
// "1.5", "2½").
bool isAmountWord(std::string_view word) {
    if (word.empty() || (!isDigit(word[0]) && !startsWithVulgarFraction(word)))
        return false;
    for (std::size_t position = 0; position < word.size();) {
        const std::string_view rest = word.substr(position);
        if (const auto fraction = std::ranges::find_if(
                vulgarFractions, [&](std::string_view f) { return rest.starts_with(f); });
            fraction != std::ranges::end(vulgarFractions)) {
            position += fraction->size();
            continue;
        }
        if (!isDigit(rest[0]) && rest[0] != '/' && rest[0] != '-' && rest[0] != '.')
            return false;
        ++position;
    }
    return true;
}

// The first word read as a one where the line shows plainly that an amount starts there.
bool firstWordIsMisreadOne(std::string_view first, std::string_view next) {
    if (first.empty() || !isMisreadOne(first[0]))
        return false;
    const std::string_view tail = first.substr(1);
    if (tail.empty())
        // "l cup", "I tbsp", "l clove", "I ½ cups", "l 1/2 cups".
        return isMeasure(next) || (isWordlessOne(first[0]) && isIn(countedUnits, unitKey(next))) ||
               startsWithVulgarFraction(next) || startsWithSlashedFraction(next);
    // "L/2", "l½", "I-2".
    if ((tail[0] == '/' && tail.size() >= 2 && isDigit(tail[1])) || startsWithVulgarFraction(tail))
        return true;
    if (first[0] == 'L')
        return false;
    if (tail[0] == '-' && tail.size() >= 2 && isDigit(tail[1]))
        return true;
    // "l00g", "I5": digits, then a measure or nothing.
    const std::size_t digits = std::ranges::find_if_not(tail, isDigit) - tail.begin();
    return digits > 0 && (digits == tail.size() || isMeasure(tail.substr(digits)));
}

// Lower-case letters, a vowel among them, that are no unit: a word that lost the space before it.
bool isGluedWord(std::string_view letters) {
    return letters.size() >= gluedWordLetters &&
           std::ranges::all_of(letters, [](char c) { return c >= 'a' && c <= 'z'; }) &&
           letters.find_first_of("aeiouy") != std::string_view::npos && !isMeasure(letters) &&
           !isIn(countedUnits, letters);
}

int editDistance(std::string_view a, std::string_view b) {
    std::vector<int> previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The unit after an amount, put right: pounds read with a capital I, a spoon one letter off.
std::optional<std::string> repairedUnit(std::string_view unit) {
    if (isMisreadPounds(unit))
        return "l" + std::string(unit.substr(1));
    const std::string key = unitKey(unit);
    if (isMeasure(unit) || isIn(countedUnits, key) || isIn(wordsNearSpoons, key))
        return std::nullopt;
    for (std::string_view spoon : spoons)
        if (editDistance(key, spoon) == 1)
            return std::string(spoon);
    return std::nullopt;
}

} // namespace

std::string repaired(std::string_view line) {
    std::string text(line);
    std::vector<Span> words = wordSpans(text);
    if (words.empty())
        return text;
    const auto wordAt = [&](std::size_t index) {
        return index < words.size() ? std::string_view(text).substr(
                                          words[index].begin, words[index].end - words[index].begin)
                                    : std::string_view();
    };
    if (firstWordIsMisreadOne(wordAt(0), wordAt(1)))
        text[words[0].begin] = '1';
    // Most lines have no letter s or o after a digit.
    if (text.find_first_of("sS") != std::string::npos)
        text = fiveRegex().replacingAll(text, "5");
    if (text.find_first_of("oO") != std::string::npos)
        text = zeroRegex().replacingAll(text, "0");
    words = wordSpans(text);

    // The unit after the amount's words, or glued to its last one ("2Ibs").
    std::size_t unit = 0;
    while (unit < words.size() && isAmountWord(wordAt(unit)))
        ++unit;
    if (unit == 0) {
        const std::string_view first = wordAt(0);
        if (first.empty() || !isDigit(first[0]))
            return text;
        const std::size_t digits = std::ranges::find_if_not(first, isDigit) - first.begin();
        const std::string_view glued = first.substr(digits);
        if (const auto pounds = repairedUnit(glued); pounds && pounds->starts_with('l'))
            text.replace(words[0].begin + digits, glued.size(), *pounds);
        else if (isIn(millilitreMisreadings, glued))
            text.replace(words[0].begin + digits, glued.size(), "ml");
        else if (isGluedWord(glued))
            // "2celery": the space after the amount was missed.
            text.insert(words[0].begin + digits, " ");
        return text;
    }
    if (const auto fixed = repairedUnit(wordAt(unit)))
        text.replace(words[unit].begin, words[unit].end - words[unit].begin, *fixed);
    return text;
}

void repairList(std::vector<std::string>& lines) {
    // Numbered 1, 2, 3… in order, on at least two lines: a numbered list keeps its numbers.
    int numbered = 0;
    for (const std::string& line : lines) {
        const auto number = listNumberRegex().firstMatch(line);
        if (!number)
            continue;
        if (number->group(1) != std::to_string(numbered + 1))
            break;
        ++numbered;
    }
    if (numbered >= 2)
        return;
    for (std::string& line : lines)
        if (!line.empty() && isDigit(line[0]))
            line = strayStopRegex().replacingAll(line, "$1 ");
}

} // namespace cuvo::structuring::AmountRepair
