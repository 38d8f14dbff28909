/*
 * Table-driven tests of the LineClassification helpers that sort lines of text: status-bar clocks
 * and battery readings, section headings from a chosen list, navigation and rating noise, leading
 * quantities, and where a new paragraph begins. Each test pairs an input with the expected boolean
 * and prints the input when a check fails. lineKey is tested on its own and also builds the keys
 * passed to isNoise, so noise matching is checked after that normalization. The last test calls
 * several helpers from eight threads at once and expects the same answers each time.
 */
#include "LineClassification.h"

#include "cuvo/platform/Text.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace cuvo;

using namespace structuring::LineClassification;

namespace {

// Pairs an input line with whether the predicate under test should accept it; shared by the tests
// whose predicate takes a single string.
struct TextCase {
    std::string text;
    bool expected;
};

} // namespace

TEST(LineClassification, StatusBarLinesAreClocksDatesAndBatteries) {
    // A clock may carry am or pm and a weekday or day-and-month date on either side, and a battery
    // reading is at most 100 percent with an optional space; extra words, three-digit hours, 1000%
    // or empty text are rejected.
    const TextCase cases[] = {
        {"9:41", true},
        {"9:41 AM", true},
        {"12:05 p.m.", true},
        {"9:41pm", true},
        {"Mon 9:41", true},
        {"Tue Jun 4 9:41", true},
        {"9:41 Tue Jun 4", true},
        {"4 June 9:41", true},
        {"9:41 4 June", true},
        {"Tuesday 9:41", true},
        {"87%", true},
        {"87 %", true},
        {"100%", true},
        {"  9:41\t", true}, // trimmed of white space first
        {"1000%", false},
        {"9:41 Preheat the oven", false},
        {"Tuesday", false},
        {"941", false},
        {"9:4", false},
        {"123:45", false},
        {"87% cocoa", false},
        {"", false},
        {"Bake 20 min: 180 °C", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStatusBar(c.text), c.expected) << c.text;
}

TEST(LineClassification, HeadingsAloneOrWithAShortNote) {
    struct Case {
        std::string text; // as the caller passes it: trimmed and lower-cased
        HeadingList headings;
        bool expected;
    };
    // A heading may be followed by colons, a parenthesised note or a short note after one space;
    // an amount, a bullet, a tab, a longer phrase or a glued-on letter rejects it. Matching uses
    // only the list passed in, so the same text fails against another list or an empty one.
    const Case cases[] = {
        {"ingredients", ingredientHeadings, true},
        {"ingredients:", ingredientHeadings, true},
        {": ingredients : ", ingredientHeadings, true},
        {"ingredients (serves 4)", ingredientHeadings, true},
        {"ingredient", ingredientHeadings, true},
        {"ingredients 2 cups", ingredientHeadings, false},
        {"ingredients ½ cup sugar", ingredientHeadings, false},
        {"ingredients • 2 cups", ingredientHeadings, false},
        {"ingredients for the pizza dough", ingredientHeadings, false},
        // Eleven characters after the space still make a note; twelve make a phrase.
        {"ingredients abcdefghijk", ingredientHeadings, true},
        {"ingredients abcdefghijkl", ingredientHeadings, false},
        // Counted in characters, not bytes.
        {"ingredients éééééééééé", ingredientHeadings, true},
        {"ingredients\tfor two", ingredientHeadings, false}, // only a space may follow
        {"ingredientsx", ingredientHeadings, false},
        {"what you’ll need", ingredientHeadings, true},
        {"what you'll need", ingredientHeadings, true},
        {"shopping list", ingredientHeadings, true},
        {"how to make it", directionHeadings, true},
        {"how to make it:", directionHeadings, true},
        {"method", directionHeadings, true},
        {"steps (easy)", directionHeadings, true},
        {"method 1. mix", directionHeadings, false},
        {"nutrition facts", otherHeadings, true},
        {"reviews (12)", otherHeadings, true},
        {"cook's notes", otherHeadings, true},
        {"ingredients", directionHeadings, false},
        {"ingredients", HeadingList{}, false},
        {"", ingredientHeadings, false},
        {"::", ingredientHeadings, false},
        // A short note beginning with an amount falls through to later headings of the list.
        {"how to make 2 loaves", directionHeadings, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isHeading(c.text, c.headings), c.expected) << c.text;
}

TEST(LineClassification, NoiseByKeyAndByPrefix) {
    // The cases show some keys match whole ("print", "save") and some match as a leading phrase
    // whose rest may vary ("click here", "recipe units are from"); a key word followed by other
    // text, or with letters added, is not noise.
    const TextCase cases[] = {
        {"Jump to Recipe", true},
        {"★ Rate", true},
        {"Print", true},
        {"• Save", true},
        {"  SAVE  ", true},
        {"3 Reviews", true},
        {"Add to Grocery List", true},
        {"Ready to cook?", true},
        {"Recipe units are from the publisher.", true},
        {"Click here to see the full list", true},
        {"Customize units (US)", true},
        {"Recipe units are from the site", true},
        {"Save 20% today", false},
        {"Save!", false},
        {"Cookies", false},
        {"Prints", false},
        {"12", false}, // no letter: an empty key
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNoise(lineKey(c.text)), c.expected) << c.text;
}

TEST(LineClassification, LineKeyDropsWhatPrecedesTheFirstLetter) {
    // The key is the lower-cased text from the first letter on, folding non-ASCII letters too
    // ("ÉCLAIRS" gives "éclairs"); inner punctuation stays, trailing spaces go, and text with no
    // letter gives an empty key.
    const std::pair<std::string, std::string> cases[] = {
        {"  • 2 Cups Flour. ", "cups flour."},
        {"★ Rate", "rate"},
        {"12:30", ""},
        {"", ""},
        {"ÉCLAIRS", "éclairs"},
        {"1) ẞig", "ßig"},
    };
    for (const auto& [input, key] : cases)
        EXPECT_EQ(lineKey(input), key) << input;
}

TEST(LineClassification, QuantityStart) {
    // A quantity is a digit or a vulgar fraction, optionally after one bullet, dash or box and
    // spaces; two bullets, a spelled-out number or an article do not count.
    const TextCase cases[] = {
        {"2 cups flour", true},     {"½ cup sugar", true},  {"• 1 egg", true},
        {"-  3 tbsp oil", true},    {"▢ 200 g rice", true}, {"⅞ cup milk", true},
        {"a pinch of salt", false}, {"•• 1 egg", false},    {"One egg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startsWithQuantity(c.text), c.expected) << c.text;
}

TEST(LineClassification, ParagraphStart) {
    struct Case {
        document::TextLine line;
        std::string paragraph;
        bool expected;
    };
    // In blocks mode a line starts a paragraph only when its second field is set and its first
    // letter is upper case, with numbers allowed before it. The previous paragraph must not run on
    // with a trailing "and" in any case, a comma, a dash or an open bracket. An empty line or an
    // empty paragraph still starts one.
    const Case cases[] = {
        {{"Stir well.", true, 1}, "Add the flour and", false},
        {{"Stir well.", true, 1}, "Add the flour AND", false},
        {{"Stir well.", true, 1}, "Add the flour,", false},
        {{"Stir well.", true, 1}, "Add the flour –", false},
        {{"Stir well.", true, 1}, "Add the flour (", false},
        {{"Stir well.", true, 1}, "Add the flour.", true},
        {{"Stir well.", true, 1}, "Add the flour android", true},
        {{"Stir well.", true, 1}, "", true},
        {{"stir well.", true, 1}, "Add the flour.", false},
        {{"  stir well.", true, 1}, "Add the flour.", false},
        {{"élan", true, 1}, "Add the flour.", false},
        {{"Stir well.", false, 1}, "Add the flour.", false},
        {{"Stir well.", false, 3}, "Add the flour.", false}, // height plays no part
        {{"2. Stir well.", true, 1}, "Add the flour.", true},
        {{"", true, 1}, "Add the flour.", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startsParagraph(c.line, c.paragraph, ParagraphBreaks::blocks), c.expected)
            << c.line.text << " after " << c.paragraph;
}

TEST(LineClassification, WhereBreaksAreMarkedOnlyABreakStartsAParagraph) {
    struct Case {
        document::TextLine line;
        std::string paragraph;
        bool expected;
    };
    const Case cases[] = {
        // Every line of a text file starts a block; only the one after a blank line may start a
        // paragraph, and not when its text runs on.
        {{"Fold in the flour.", true, 1, false}, "Beat until pale.", false},
        {{"Fold in the flour.", true, 1, true}, "Beat until pale.", true},
        {{"Fold in the flour.", false, 1, true}, "Beat until pale.", true},
        {{"fold in the flour.", true, 1, true}, "Beat until pale.", false},
        {{"Fold in the flour.", true, 1, true}, "Beat the butter and", false},
    };
    // In marked mode only the fourth field, the break after a blank line, decides; the second
    // field is ignored, while the case and run-on rules still apply.
    for (const auto& c : cases)
        EXPECT_EQ(startsParagraph(c.line, c.paragraph, ParagraphBreaks::marked), c.expected)
            << c.line.text << " after " << c.paragraph;
}

TEST(LineClassification, ConstantTablesAreSafeOnFirstUseFromManyThreads) {
    std::vector<std::thread> threads;
    // Sized before any thread starts, so it never reallocates, and each thread writes only its own
    // slot, so no lock is needed.
    std::vector<int> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &results] {
            // Each of the three calls is true for these inputs, so every thread should sum to 3.
            results[i] = isStatusBar("9:41") + isHeading("ingredients", ingredientHeadings) +
                         startsWithQuantity("1 egg");
        });
    for (auto& thread : threads)
        thread.join();
    for (int result : results)
        EXPECT_EQ(result, 3);
}
