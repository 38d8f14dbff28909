/*
 * Checks how RecipeTextParser::parse turns a list of document::TextLine values into a
 * model::RecipeDraft, and how paragraphs joins lines into paragraph strings. The helpers build
 * lines that either start a block or continue one, at a chosen height, and stepTexts flattens a
 * draft's steps into their paragraph lists. Each test passes a small hand-made line list and
 * compares the resulting fields with expected values: title, author, publisher, ingredients,
 * steps, summary, yield, times and uncertain-amount indices. Table-driven tests stream a case name
 * or a line into the failure message. The last tests run parseStandaloneLines on the same input as
 * parse and compare the results.
 */
#include "cuvo/structuring/RecipeTextParser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;

using structuring::RecipeTextParser::paragraphs;
using structuring::RecipeTextParser::parse;

namespace {

// Each line starts a block at the common height unless a test says otherwise.
document::TextLine block(std::string text, double height = 1.0) {
    // Brace-initialises the text, a set block flag and the height. The remaining fields take their
    // defaults, so the line is not marked as coming after a blank line or wide gap.
    return {std::move(text), true, height};
}
// The block flag is cleared, which lets the parser treat the line as a continuation of the one
// before it. The tests use this to stand for wrapped lines.
document::TextLine inner(std::string text, double height = 1.0) {
    return {std::move(text), false, height};
}

// Returns one vector of paragraph strings per step, in step order, so a whole step list can be
// checked with a single EXPECT_EQ.
std::vector<std::vector<std::string>> stepTexts(const model::RecipeDraft& draft) {
    std::vector<std::vector<std::string>> result;
    for (const auto& step : draft.steps) {
        // Every test that uses this helper also asserts that parse leaves step titles unset. A
        // failure is recorded, but the paragraphs are still collected.
        EXPECT_EQ(step.title, std::nullopt);
        result.push_back(step.paragraphs);
    }
    return result;
}

using Steps = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

} // namespace

// An empty input and an input of only whitespace lines must both give a default-constructed draft,
// whether or not the blank lines start blocks.
TEST(RecipeTextParser, NoLinesOrBlankLinesGiveAnEmptyDraft) {
    for (const auto& lines :
         {std::vector<document::TextLine>{},
          std::vector<document::TextLine>{block(""), inner("  \t "), block(" ")}}) {
        // Compares the whole draft, so anything taken from blank input fails the test, such as a
        // title, an empty step or an ingredient.
        EXPECT_EQ(parse(lines), model::RecipeDraft{});
        EXPECT_TRUE(paragraphs(lines).empty());
    }
}

// Under INGREDIENTS each block line becomes an ingredient unchanged. Under METHOD each block line
// ending in a full stop becomes its own step.
TEST(RecipeTextParser, SectionsGiveIngredientsAndUnnumberedSteps) {
    const auto draft =
        parse({block("INGREDIENTS"), block("2 cups flour"), block("1 tsp salt"), block("METHOD"),
               block("Mix everything."), block("Bake for 20 minutes.")});
    EXPECT_EQ(draft.ingredients, (Strings{"2 cups flour", "1 tsp salt"}));
    EXPECT_EQ(stepTexts(draft), (Steps{{"Mix everything."}, {"Bake for 20 minutes."}}));
    // The first line is already a section heading, so no line before it can become the title.
    EXPECT_EQ(draft.title, "");
    // Only checks that the two step ids differ, not what form they take.
    EXPECT_FALSE(draft.steps[0].id == draft.steps[1].id);
}

// The "1." and "2)" prefixes start steps and are stripped. The unnumbered block line after step 2
// becomes a second paragraph of that step, and the inner line joins it with a space.
TEST(RecipeTextParser, NumberedStepsKeepTheirParagraphs) {
    const auto draft = parse({block("Method"), block("1. Mix everything."), block("2) Bake."),
                              block("Let it cool before slicing."), inner("and serve warm.")});
    EXPECT_EQ(stepTexts(draft), (Steps{{"Mix everything."},
                                       {"Bake.", "Let it cool before slicing. and serve warm."}}));

    // A single numbered step with two paragraphs is not split.
    const auto single =
        parse({block("Method"), block("1. Mix everything."), block("Bake until golden.")});
    // With one numbered step, the block after it is a further paragraph of that step rather than a
    // new step.
    EXPECT_EQ(stepTexts(single), (Steps{{"Mix everything.", "Bake until golden."}}));
}

// The fourth TextLine field marks a line that follows a blank line (file) or a wide gap (page).
// These cases show how that flag and the block flag together decide step breaks.
TEST(RecipeTextParser, BlankLinesAndWideGapsEndSteps) {
    // A text file's lines each start a block; a page's lines start blocks only after wide gaps.
    const auto fileLine = [](std::string text, bool afterBlankLine) {
        return document::TextLine{std::move(text), true, 1.0, afterBlankLine};
    };
    const auto pageLine = [](std::string text, bool afterWideGap) {
        return document::TextLine{std::move(text), false, 1.0, afterWideGap};
    };
    struct Case {
        const char* name;
        std::vector<document::TextLine> lines;
        Steps steps;
    };
    // Case 1: flagged lines start steps, and unflagged lines join across sentence ends. Case 2 has
    // no flags after the heading, so each line ending in a full stop closes a step. Cases 4 and 5
    // each have one flag after the heading. A wrapped paragraph stays whole, while lines that each
    // end a sentence become a step apiece. In case 6 the numbers make the steps and the flag only
    // starts a new paragraph.
    const Case cases[] = {
        {"a text file with blank lines between its steps",
         {fileLine("Method", true), fileLine("Beat the butter and sugar", true),
          fileLine("together until pale.", false), fileLine("Fold in the flour.", false),
          fileLine("Bake for 30 minutes.", true), fileLine("Cool on a rack.", true)},
         {{"Beat the butter and sugar together until pale. Fold in the flour."},
          {"Bake for 30 minutes."},
          {"Cool on a rack."}}},
        {"a text file without blank lines: each sentence's line",
         {fileLine("Method", true), fileLine("Beat the butter and sugar", false),
          fileLine("together until pale.", false), fileLine("Fold in the flour.", false),
          fileLine("Bake for 30 minutes.", false)},
         {{"Beat the butter and sugar together until pale."},
          {"Fold in the flour."},
          {"Bake for 30 minutes."}}},
        {"a picture's paragraphs, apart by more than the line spacing",
         {pageLine("Method", true), pageLine("Grease a tin. Beat the butter", true),
          pageLine("and sugar until pale.", false), pageLine("Fold in the flour.", true),
          pageLine("Bake for 30 minutes. Leave", true), pageLine("to cool.", false)},
         {{"Grease a tin. Beat the butter and sugar until pale."},
          {"Fold in the flour."},
          {"Bake for 30 minutes. Leave to cool."}}},
        {"a text file's one paragraph, set apart from its heading and wrapped",
         {fileLine("Method", true), fileLine("Preheat the oven. Cut the bread into", true),
          fileLine("pieces. Place them in the tin.", false),
          fileLine("Bake for 5 minutes.", false)},
         {{"Preheat the oven. Cut the bread into pieces. Place them in the tin. Bake for 5 "
           "minutes."}}},
        {"unwrapped lines after a blank line: each sentence's line",
         {fileLine("Method", true), fileLine("Soften the onion.", true),
          fileLine("Add the tomatoes.", false), fileLine("Blend.", false)},
         {{"Soften the onion."}, {"Add the tomatoes."}, {"Blend."}}},
        {"numbered steps: the numbers make the steps, the breaks their paragraphs",
         {fileLine("Method", true), fileLine("1. Mix the flour.", true),
          fileLine("Add the eggs.", false), fileLine("Rest for an hour.", true),
          fileLine("2. Bake.", true)},
         {{"Mix the flour. Add the eggs.", "Rest for an hour."}, {"Bake."}}},
    };
    // The case name is streamed into the failure message, so a failing row can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(stepTexts(parse(c.lines)), c.steps) << c.name;
}

// "Step 1", "STEP 2:" and "step3" are each markers, so case, a trailing colon and a missing space
// do not matter. The second marker reuses the still-empty step, which leaves two steps, not three.
TEST(RecipeTextParser, StepMarkers) {
    // A marker right after a marker reuses the empty step.
    const auto reused = parse({block("Directions"), block("Step 1"), block("STEP 2:"),
                               block("Mix."), block("step3"), block("Bake.")});
    EXPECT_EQ(stepTexts(reused), (Steps{{"Mix."}, {"Bake."}}));

    // A marker with text after it is method text, and the steps stay unnumbered.
    const auto text = parse({block("Directions"), block("Step 1: Mix the flour"), block("Bake.")});
    // Because the marker carries text, the line is kept as written, prefix included, instead of
    // being stripped like a number.
    EXPECT_EQ(stepTexts(text), (Steps{{"Step 1: Mix the flour"}, {"Bake."}}));

    // A trailing marker adds no empty step.
    const auto trailing = parse({block("Directions"), block("1. Mix."), block("Step 2")});
    // "Step 2" at the end would open a step with no text, so it is dropped and only "Mix."
    // remains.
    EXPECT_EQ(stepTexts(trailing), (Steps{{"Mix."}}));

    // A number alone is the next step's, or a page's folio, which goes wherever it stands.
    const auto alone =
        parse({block("Ingredients"), block("2 eggs"), block("47"), block("Method"), block("1"),
               block("Whisk the eggs and"), block("2"), block("Fry them."), block("132")});
    // The lone "47" inside the ingredient section is dropped rather than kept as an ingredient.
    EXPECT_EQ(alone.ingredients, (Strings{"2 eggs"}));
    // The lone "1" and "2" start steps, so "2" splits the unfinished "Whisk the eggs and" from
    // "Fry them." The trailing "132" is dropped.
    EXPECT_EQ(stepTexts(alone), (Steps{{"Whisk the eggs and"}, {"Fry them."}}));
    const auto folio =
        parse({block("Method"), block("Whisk the eggs."), block("Fry them."), block("232")});
    // A bare number after the last step is dropped rather than opening a new step.
    EXPECT_EQ(stepTexts(folio), (Steps{{"Whisk the eggs."}, {"Fry them."}}));
}

// "and" does not end a sentence, so the capitalised "Sugar together." joins it. A trailing comma
// also joins the next line. The inner "Check after 20 min." continues a block despite the full
// stop, and the lowercase "stir once more." joins too. "Serve." follows a full stop and starts
// with a capital, so it begins a new step.
TEST(RecipeTextParser, MethodParagraphsFollowTheParagraphRule) {
    const auto draft =
        parse({block("Method"), block("Whisk the eggs and"), block("Sugar together."),
               block("Fold in the flour,"), block("Then bake."), inner("Check after 20 min."),
               block("stir once more."), block("Serve.")});
    EXPECT_EQ(stepTexts(draft),
              (Steps{{"Whisk the eggs and Sugar together."},
                     {"Fold in the flour, Then bake. Check after 20 min. stir once more."},
                     {"Serve."}}));
}

// The cases show that an inner line continues an ingredient after a comma, after an open
// parenthesis, or when it starts in lowercase. A block line or a capitalised inner line after
// plain text stays a separate ingredient.
TEST(RecipeTextParser, IngredientContinuationLines) {
    struct Case {
        std::vector<document::TextLine> lines;
        Strings ingredients;
    };
    const Case cases[] = {
        {{block("Ingredients"), block("1 cup flour,"), inner("sifted")}, {"1 cup flour, sifted"}},
        {{block("Ingredients"), block("1 cup flour,"), block("sifted")},
         {"1 cup flour,", "sifted"}},
        {{block("Ingredients"), block("1 cup flour ("), inner("Sifted)")},
         {"1 cup flour ( Sifted)"}},
        {{block("Ingredients"), block("2 eggs"), inner("beaten")}, {"2 eggs beaten"}},
        {{block("Ingredients"), block("2 eggs"), inner("Salt")}, {"2 eggs", "Salt"}},
        // A first line never continues anything.
        {{block("Ingredients"), inner("salt")}, {"salt"}},
        // A continuation line is appended as it stands: no bullet removal, no repair.
        {{block("Ingredients"), block("1 cup flour,"), inner("• 2o0 g sugar")},
         {"1 cup flour, • 2o0 g sugar"}},
    };
    // Each case's second line is streamed as the failure label.
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.lines).ingredients, c.ingredients) << c.lines[1].text;
}

// A leading bullet or dash is removed. An "o" or "O" beside digits reads as zero, and a lone "l"
// amount reads as 1. A space may come between the amount and "o" only before "g" or "grams".
TEST(RecipeTextParser, NewIngredientsLoseTheirBulletAndGetTheirZeros) {
    const std::pair<std::string, std::string> cases[] = {
        {"• 2o0 g sugar", "200 g sugar"},
        {"1o0 g butter", "100 g butter"},
        {"5oml milk", "50ml milk"},
        {"2o grams flour", "20 grams flour"},
        {"2O Grams flour", "20 Grams flour"},
        {"1o kg potatoes", "1o kg potatoes"}, // only "g" and "grams" may follow a space
        {"2 onions", "2 onions"},
        {"▢ 1 egg", "1 egg"},
        {"○ 1 egg", "1 egg"},
        {"●  3 carrots", "3 carrots"},
        {"-1 lemon", "1 lemon"},
        {"– 150ml milk", "150ml milk"},
        {"◦ 2 eggs", "2 eggs"},
        {"▪ l cup flour", "1 cup flour"},
        {"•", ""}, // nothing is left: dropped
        {"◦", ""},
    };
    // "1 egg" follows each line, so a dropped line shows up as a list holding only "1 egg".
    for (const auto& [line, ingredient] : cases) {
        const auto draft = parse({block("Ingredients"), block(line), block("1 egg")});
        Strings expected{ingredient, "1 egg"};
        // Removes the empty expectation, so for a bullet alone the draft must hold only "1 egg".
        std::erase(expected, "");
        EXPECT_EQ(draft.ingredients, expected) << line;
    }
}

// In the ingredient section "l" becomes 1, "2." loses its dot and "Ibs" becomes "lbs". In the
// method, "I" and "l0" stay as written, while the leading "2." still counts as a step number.
TEST(RecipeTextParser, AmountsAreRepairedInIngredientLinesOnly) {
    const auto draft =
        parse({block("Ingredients"), block("l cup flour"), block("2. eggs"),
               block("2 Ibs potatoes"), block("Method"), block("I cup my hands around the dough."),
               block("2. Bake for l0 minutes.")});
    EXPECT_EQ(draft.ingredients, (Strings{"1 cup flour", "2 eggs", "2 lbs potatoes"}));
    EXPECT_EQ(stepTexts(draft),
              (Steps{{"I cup my hands around the dough."}, {"Bake for l0 minutes."}}));
}

TEST(RecipeTextParser, AVeryLongIngredientLineStartsTheMethod) {
    // 3 + 116 + 1 = 120 characters; long119 is one shorter.
    const std::string long120 = "Mix" + std::string(116, 'x') + ".";
    const std::string long119 = "Mix" + std::string(115, 'x') + ".";
    ASSERT_EQ(long120.size(), 120u);

    // The 120-character line ends the ingredients and becomes the first step. "Bake until golden."
    // then becomes a second step, though no method heading appeared.
    const auto method =
        parse({block("Ingredients"), block("1 egg"), block(long120), block("Bake until golden.")});
    EXPECT_EQ(method.ingredients, (Strings{"1 egg"}));
    EXPECT_EQ(stepTexts(method), (Steps{{long120}, {"Bake until golden."}}));

    // At 119 characters the line is still an ingredient, and no method is started.
    const auto ingredient = parse({block("Ingredients"), block("1 egg"), block(long119)});
    EXPECT_EQ(ingredient.ingredients, (Strings{"1 egg", long119}));
    EXPECT_TRUE(ingredient.steps.empty());

    // Counted in characters: 120 bytes of two-byte letters are 60 characters.
    std::string e60;
    for (int i = 0; i < 60; ++i)
        e60 += "é";
    // The 60 two-byte "é" letters take 120 bytes, yet they stay an ingredient, so the limit counts
    // characters, not bytes.
    EXPECT_EQ(parse({block("Ingredients"), block(e60)}).ingredients, (Strings{e60}));
}

// A method paragraph cut off by an ingredient block picks up again when a line too long to be an
// ingredient appears.
TEST(RecipeTextParser, IngredientLinesInsideAMethodParagraphLoseNothing) {
    // Two columns read into one stream: ingredient lines interrupt a method paragraph, and the
    // method resumes with a line too long to be an ingredient.
    const std::string resumed = "the sugar until pale and thick, then fold in the flour, the "
                                "cocoa and the melted butter with a large spatula, very gently.";
    // The resumed line must be longer than 119 characters, or it would be read as an ingredient.
    ASSERT_GT(resumed.size(), 119u);
    const auto joined = parse({block("Method"), block("Whisk the eggs with"), block("Ingredients"),
                               block("2 eggs"), block(resumed), block("Bake.")});
    EXPECT_EQ(joined.ingredients, (Strings{"2 eggs"}));
    // "Whisk the eggs with" did not end a sentence, so the resumed line joins it with a space, and
    // "2 eggs" stays an ingredient.
    EXPECT_EQ(stepTexts(joined), (Steps{{"Whisk the eggs with " + resumed}, {"Bake."}}));

    // A long line that starts a paragraph of its own keeps the interrupted one as well.
    const std::string own = "Melt the butter" + std::string(110, '.');
    const auto separate = parse({block("Method"), block("Whisk the eggs."), block("Ingredients"),
                                 block("2 eggs"), block(own)});
    // The interrupted paragraph ended with a full stop, so the long line becomes its own step and
    // the first step is kept.
    EXPECT_EQ(stepTexts(separate), (Steps{{"Whisk the eggs."}, {own}}));

    // A method heading after the ingredients ends the interrupted paragraph.
    const auto heading = parse({block("Method"), block("Whisk the eggs with"), block("Ingredients"),
                                block("2 eggs"), block("Method"), inner("the sugar.")});
    // After an explicit Method heading, the inner line does not join the interrupted paragraph; it
    // starts a new step.
    EXPECT_EQ(stepTexts(heading), (Steps{{"Whisk the eggs with"}, {"the sugar."}}));
}

// The Notes, Reviews and Nutrition facts sections are dropped. "Serves 4" and "Prep time: 10 min"
// sit inside the dropped Notes section yet still set yield and prepMinutes, and none of the
// dropped text becomes the summary.
TEST(RecipeTextParser, OtherSectionsAreDroppedButMetadataIsRead) {
    const auto draft =
        parse({block("Ingredients"), block("2 eggs"), block("Notes"), block("Keeps for 3 days."),
               block("Serves 4"), block("Prep time: 10 min"), block("Reviews (12)"),
               block("Great recipe!"), block("Method"), block("Beat the eggs."),
               block("Nutrition facts"), block("120 kcal")});
    EXPECT_EQ(draft.ingredients, (Strings{"2 eggs"}));
    EXPECT_EQ(stepTexts(draft), (Steps{{"Beat the eggs."}}));
    EXPECT_EQ(draft.yield, "4");
    EXPECT_EQ(draft.prepMinutes, 10);
    EXPECT_EQ(draft.summary, "");
}

// The clock, the battery percentage and UI words such as Save, Print and Rate are dropped in each
// section. The height-2 line becomes the title.
TEST(RecipeTextParser, NoiseAndStatusBarLinesAreDroppedEverywhere) {
    const auto draft =
        parse({block("9:41"), block("87%"), block("Best Brownies", 2), block("Save"),
               block("Jump to Recipe"), block("Ingredients"), block("★ Rate"), block("2 eggs"),
               block("Reviews"), block("1 cup sugar"), block("Method"), block("Print"),
               block("Whisk the eggs and sugar."), block("Customize units (US)")});
    EXPECT_EQ(draft.title, "Best Brownies");
    EXPECT_EQ(draft.ingredients, (Strings{"2 eggs", "1 cup sugar"}));
    EXPECT_EQ(stepTexts(draft), (Steps{{"Whisk the eggs and sugar."}}));
}

// "Serves 4" sets only the yield; it is not taken as a title, a summary or an ingredient.
TEST(RecipeTextParser, AYieldLineSetsOnlyTheYield) {
    const auto draft = parse({block("Pancakes"), block("Serves 4"), block("Ingredients"),
                              block("2 eggs"), block("Method"), block("Mix.")});
    EXPECT_EQ(draft.yield, "4");
    EXPECT_EQ(draft.title, "Pancakes");
    EXPECT_EQ(draft.ingredients, (Strings{"2 eggs"}));
    EXPECT_EQ(stepTexts(draft), (Steps{{"Mix."}}));
    EXPECT_EQ(draft.summary, "");
}

// With no headings the tallest line becomes the title, "By " marks the author, and the
// 62-character prose line becomes the summary. Lines that start with an amount are ingredients,
// and the long instruction is the method.
TEST(RecipeTextParser, WithoutHeadingsLinesAreSortedByShape) {
    const std::string description =
        "A fudgy, rich brownie that everyone in the family loves a lot.";
    ASSERT_EQ(description.size(), 62u);
    const std::string method =
        "Whisk the eggs and sugar together until pale and thick, then fold in the flour.";
    const auto draft = parse({block("Best Brownies", 2.0), block("By Jane Doe"), block(description),
                              block("1 cup sugar"), block("2 eggs"), block(method)});
    EXPECT_EQ(draft.title, "Best Brownies");
    EXPECT_EQ(draft.author, "Jane Doe");
    EXPECT_EQ(draft.publisher, "");
    EXPECT_EQ(draft.ingredients, (Strings{"1 cup sugar", "2 eggs"}));
    EXPECT_EQ(stepTexts(draft), (Steps{{method}}));
    EXPECT_EQ(draft.summary, description);
}

// "For the glaze" is too short for the method and has no amount, so it appears nowhere. The bullet
// on "• 2 eggs" is still removed.
TEST(RecipeTextParser, WithoutHeadingsShortLinesAmongIngredientsStayOutOfTheMethod) {
    const auto draft = parse({block("Lemon Cake", 2), block("• 2 eggs"), block("For the glaze"),
                              block("1 cup icing sugar"),
                              block("Beat the eggs with the sugar until light and fluffy."),
                              block("2 Bake for 30 minutes."), inner("then cool completely.")});
    EXPECT_EQ(draft.ingredients, (Strings{"2 eggs", "1 cup icing sugar"}));
    // Once the method began, amount lines are method too.
    EXPECT_EQ(stepTexts(draft), (Steps{{"Beat the eggs with the sugar until light and fluffy."},
                                       {"2 Bake for 30 minutes. then cool completely."}}));
    EXPECT_EQ(draft.title, "Lemon Cake");

    // An amount line of 90 characters is not an ingredient.
    const std::string long90 = "2" + std::string(89, 'x');
    const auto longLine = parse({block("Soup Recipe"), block(long90), block("1 leek")});
    EXPECT_EQ(longLine.ingredients, (Strings{"1 leek"}));
    const std::string long89 = "2" + std::string(88, 'x');
    // At 89 characters the amount line is still an ingredient, even with no title line before it.
    EXPECT_EQ(parse({block(long89)}).ingredients, (Strings{long89}));
}

// The cases reject as title candidates any line that starts with a digit, ends in a full stop,
// holds "•", is as short as "Hi", has no letters, or runs past 80 characters. Among accepted lines
// the first of the tallest wins. A ninth candidate is never weighed, so "First" wins over the
// taller ninth line.
TEST(RecipeTextParser, TitleIsTheTallestOfTheFirstEightCandidates) {
    struct Case {
        std::vector<document::TextLine> lines;
        std::string title;
    };
    const Case cases[] = {
        {{block("Small print", 0.8), block("Tall Title", 1.5), block("Taller later", 1.5)},
         "Tall Title"},
        {{block("12 Best Cookies", 3), block("Cookies", 1)}, "Cookies"},
        {{block("Best cookies ever.", 3), block("Cookies", 1)}, "Cookies"},
        {{block("Site • Cookies", 3), block("Cookies", 1)}, "Cookies"},
        {{block("Hi", 3), block("Cookies", 1)}, "Cookies"},
        {{block("***", 3), block("Cookies", 1)}, "Cookies"},
        {{block(std::string(81, 'x'), 3), block("Cookies", 1)}, "Cookies"},
        {{block(std::string(80, 'x'), 3), block("Cookies", 1)}, std::string(80, 'x')},
        {{block("First", 1), block("Second", 1), block("Third", 1), block("Fourth", 1),
          block("Fifth", 1), block("Sixth", 1), block("Seventh", 1), block("Eighth", 1),
          block("Ninth is tallest", 4)},
         "First"},
        {{block("  Spaced Title  ", 2)}, "  Spaced Title  "},
        {{block("12 eggs"), block("...")}, ""},
    };
    // Each case's first line is streamed as the failure label.
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.lines).title, c.title) << c.lines[0].text;
}

// Inner lines after the title line whose height is between 85% and 115% of the title line's height
// continue the title.
TEST(RecipeTextParser, TitleWrappedOverSeveralLinesIsJoined) {
    struct Case {
        std::vector<document::TextLine> lines;
        std::string title;
        std::string author;
    };
    // With a 2.0 title line, 1.7 (85%) and 2.3 (115%) are inside the band, while 1.6 (80%) and 2.4
    // (120%) end the title. The band is measured against the title line, not the line before: 2.3
    // is 135% of 1.7 and still joins.
    const Case cases[] = {
        {{block("Brussels Sprouts and Apple Salad with", 2.0), inner(" Maple Dressing ", 2.0),
          block("By Jane Doe")},
         "Brussels Sprouts and Apple Salad with Maple Dressing",
         "Jane Doe"},
        // Three lines, within 85% to 115% of the title line's height.
        // ("Galette." is no title candidate, so it can be taller than the title line.)
        {{block("Slow-Roasted", 2.0), inner("Tomato and Garlic", 1.7), inner("Galette.", 2.3),
          block("By Jane Doe")},
         "Slow-Roasted Tomato and Garlic Galette.",
         "Jane Doe"},
        // Every following line of about the title's height continues it, however many there are.
        {{block("One", 2.0), inner("Two", 2.0), inner("Three", 2.0), inner("Four", 2.0),
          block("By Jane Doe")},
         "One Two Three Four",
         "Jane Doe"},
        // The parts are joined by single spaces.
        {{block(" Apple Salad ", 2.0), inner("  with Pears ", 2.0), block("By Jane Doe")},
         "Apple Salad with Pears",
         "Jane Doe"},
        // A line that starts a block is not a continuation.
        {{block("Apple Salad", 2.0), block("By Jane Doe", 2.0)}, "Apple Salad", "Jane Doe"},
        // Heights outside the band end the title.
        {{block("Apple Salad", 2.0), inner("by Jane Doe", 1.6)}, "Apple Salad", "by Jane Doe"},
        {{block("Apple Salad", 2.0), inner("by Jane Doe.", 2.4)}, "Apple Salad", "by Jane Doe."},
    };
    // Both title and author are checked, so a line that ends the title must be read as the byline.
    for (const auto& c : cases) {
        const auto draft = parse(c.lines);
        EXPECT_EQ(draft.title, c.title) << c.lines[0].text;
        EXPECT_EQ(draft.author, c.author) << c.lines[0].text;
    }
}

// "By " at the start is stripped only in that exact case. A "•" splits off the publisher before
// it, and a part after a second "•" is ignored. "by" in other cases is kept in the author text.
// "Bylines" is not "By " followed by a name, so it gives no author.
TEST(RecipeTextParser, Bylines) {
    struct Case {
        std::string byline;
        std::string publisher;
        std::string author;
    };
    const Case cases[] = {
        {"Food Site • By Jane Doe", "Food Site", "Jane Doe"},
        {"by jane doe", "", "by jane doe"},
        {"BY JANE DOE", "", "BY JANE DOE"},
        {"By Jane Doe", "", "Jane Doe"},
        {"• By Jane Doe", "", "Jane Doe"},
        {"Food Site • Jane Doe • 5 min", "Food Site", "Jane Doe"},
        {"Bylines are fun", "", ""},
    };
    for (const auto& c : cases) {
        const auto draft = parse({block("Pancakes", 2), block(c.byline)});
        EXPECT_EQ(draft.publisher, c.publisher) << c.byline;
        EXPECT_EQ(draft.author, c.author) << c.byline;
    }
    // Only the line right after the title is a byline.
    const auto later = parse({block("Pancakes", 2), block("Fluffy"), block("By Jane Doe")});
    EXPECT_EQ(later.author, "");
}

// A detail line may mix byline, yield and times separated by "·", "|", full stops or commas. A
// lone time such as "30 min" or "1 hr 5 min" is the total. Words such as Prep and cook assign
// times to those fields.
TEST(RecipeTextParser, BylinesAndDetailLinesAreSplitIntoTheirFields) {
    struct Case {
        std::vector<document::TextLine> lines;
        std::string author, publisher, yield;
        std::optional<std::int64_t> prep, cook, total;
        std::string summary;
    };
    const std::string description = "A bright, quick pasta for busy evenings: sweet cherry "
                                    "tomatoes collapse into a glossy sauce.";
    // Traces: "1 hr 5 min" gives 60 + 5 = 65 total. The wrapped "cook 1 hour" followed by the
    // inner "30 minutes." gives 60 + 30 = 90 cook minutes, so a details line continues onto its
    // inner line.
    const Case cases[] = {
        {{block("Pasta", 2), block("By Elena Silcock · Serves 2 servings · 30 min")},
         "Elena Silcock",
         "",
         "2 servings",
         std::nullopt,
         std::nullopt,
         30,
         ""},
        {{block("Pasta", 2), block("Food Site • By Jane Doe | 1 hr 5 min")},
         "Jane Doe",
         "Food Site",
         "",
         std::nullopt,
         std::nullopt,
         65,
         ""},
        {{block("Pasta", 2), block("Serves 4. Prep 5 minutes, cook 15 minutes."),
          block(description)},
         "",
         "",
         "4",
         5,
         15,
         std::nullopt,
         description},
        // A line of details that wrapped in a narrow column.
        {{block("Pasta", 2), block("Makes 16. Prep 25 minutes, cook 1 hour"), inner("30 minutes."),
          block(description)},
         "",
         "",
         "16",
         25,
         90,
         std::nullopt,
         description},
        {{block("Pasta", 2), block("Serves 4"), inner(description)},
         "",
         "",
         "4",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         description},
        // A byline set close above the description stays out of the summary.
        {{block("Pasta", 2), inner("By Mara Olsen"), inner(description)},
         "Mara Olsen",
         "",
         "",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         description},
    };
    // The second line is streamed as the label because it holds the details under test.
    for (const auto& c : cases) {
        const auto draft = parse(c.lines);
        EXPECT_EQ(draft.author, c.author) << c.lines[1].text;
        EXPECT_EQ(draft.publisher, c.publisher) << c.lines[1].text;
        EXPECT_EQ(draft.yield, c.yield) << c.lines[1].text;
        EXPECT_EQ(draft.prepMinutes, c.prep) << c.lines[1].text;
        EXPECT_EQ(draft.cookMinutes, c.cook) << c.lines[1].text;
        EXPECT_EQ(draft.totalMinutes, c.total) << c.lines[1].text;
        EXPECT_EQ(draft.summary, c.summary) << c.lines[1].text;
    }
}

// The summary is the longest paragraph after the title, and it must exceed 40 characters. When two
// are equally long, the earlier one wins.
TEST(RecipeTextParser, SummaryIsTheLongestParagraphAfterTheTitle) {
    const std::string before = "An introduction that comes before the title line is never used.";
    const std::string shortOne = "A short line of forty characters exactly";
    ASSERT_EQ(shortOne.size(), 40u);
    const std::string first = "The first paragraph, a little longer than forty characters.";
    const std::string second = "The second paragraph is the longest one of all of these here.";
    const std::string tie = "The third paragraph is of just the same length as the second.";
    ASSERT_EQ(second.size(), tie.size());
    // The byline holds "•", so it is left out. "before" comes ahead of the title, so it is never a
    // candidate, even though it is long enough.
    const auto draft = parse({block(before), block("Pancakes", 2), block("Site • By Jane Doe"),
                              block(shortOne), block(first), block(second), block(tie)});
    EXPECT_EQ(draft.summary, second);

    // Lines that hold "•" are left out; a paragraph of more than 40 characters is needed.
    EXPECT_EQ(parse({block("Pancakes", 2), block(shortOne)}).summary, "");
    // The paragraph is long enough, but holding "•" rules it out.
    EXPECT_EQ(parse({block("Pancakes", 2), block(first + " • x")}).summary, "");
    // A byline without "•" is part of the body.
    const std::string longByline = "By Jane Doe, who has made these pancakes for many years";
    // Without "•" the byline also counts as body text and can be the summary.
    EXPECT_EQ(parse({block("Pancakes", 2), block(longByline)}).summary, longByline);
    // Lines of one block join into one paragraph.
    EXPECT_EQ(parse({block("Pancakes", 2), block("Light and fluffy pancakes"),
                     inner("for a slow Sunday morning.")})
                  .summary,
              "Light and fluffy pancakes for a slow Sunday morning.");
}

// A heading such as Notes that comes before the first recipe section stays in the preamble and can
// be the title.
TEST(RecipeTextParser, OtherHeadingsBeforeTheFirstSectionJoinThePreamble) {
    const auto draft = parse({block("Notes", 2), block("Ingredients"), block("1 egg")});
    EXPECT_EQ(draft.title, "Notes");
    EXPECT_EQ(draft.ingredients, (Strings{"1 egg"}));
}

// The cases show that surrounding spaces are trimmed. A blank block line does not end a paragraph
// whose last line ended mid-sentence. A semicolon or a lowercase start joins the next block line,
// and whitespace-only lines are dropped.
TEST(RecipeTextParser, ParagraphsFromLines) {
    struct Case {
        std::vector<document::TextLine> lines;
        Strings paragraphs;
    };
    const Case cases[] = {
        {{block(" Mix the flour "), inner("with the eggs."), block("Bake.")},
         {"Mix the flour with the eggs.", "Bake."}},
        {{inner("Mix."), inner("Bake.")}, {"Mix. Bake."}},
        {{block("Mix the flour and"), block(""), block("Eggs."), block("Bake.")},
         {"Mix the flour and Eggs.", "Bake."}},
        {{block("Mix the flour;"), block("Bake.")}, {"Mix the flour; Bake."}},
        {{block("Mix."), block("bake.")}, {"Mix. bake."}},
        {{inner("   "), block("Mix.")}, {"Mix."}},
    };
    // Each case's first line is streamed as the failure label.
    for (const auto& c : cases)
        EXPECT_EQ(paragraphs(c.lines), c.paragraphs) << c.lines[0].text;
}

// "Ingredients", "Ingredients:", "Method" and "Instructions" each switch sections, so ingredients
// and steps are gathered from both rounds in order. The sub-heading before the first section
// becomes the title.
TEST(RecipeTextParser, HeadingsSwitchSectionsAnyNumberOfTimes) {
    const auto draft =
        parse({block("For the dough"), block("Ingredients"), block("2 cups flour"), block("Method"),
               block("Knead the dough."), block("Ingredients:"), block("1 cup cheese"),
               block("Instructions"), block("Top with cheese.")});
    EXPECT_EQ(draft.ingredients, (Strings{"2 cups flour", "1 cup cheese"}));
    EXPECT_EQ(stepTexts(draft), (Steps{{"Knead the dough."}, {"Top with cheese."}}));
    EXPECT_EQ(draft.title, "For the dough");
}

// The same lines go through both entry points. parse joins continuations, while
// parseStandaloneLines keeps every line separate.
TEST(RecipeTextParser, StandaloneLinesNeverContinueOneAnother) {
    const std::vector<document::TextLine> lines = {block("Ingredients"),
                                                   inner("1 cup flour,"),
                                                   inner("sifted"),
                                                   block("Method"),
                                                   block("stir the flour into the water,"),
                                                   block("cover and rest."),
                                                   inner("Bake the"),
                                                   inner("loaf."),
                                                   block("1 egg")};
    const auto joined = parse(lines);
    // parse joins the inner "sifted" to the ingredient and joins the unfinished method lines. "1
    // egg", which comes after the method, stays a step.
    EXPECT_EQ(joined.ingredients, (Strings{"1 cup flour, sifted"}));
    EXPECT_EQ(
        stepTexts(joined),
        (Steps{{"stir the flour into the water, cover and rest. Bake the loaf."}, {"1 egg"}}));

    // Every line stays on its own, whatever its block flag or punctuation.
    const auto standalone = structuring::RecipeTextParser::parseStandaloneLines(lines);
    EXPECT_EQ(standalone.ingredients, (Strings{"1 cup flour,", "sifted"}));
    EXPECT_EQ(stepTexts(standalone), (Steps{{"stir the flour into the water,"},
                                            {"cover and rest."},
                                            {"Bake the"},
                                            {"loaf."},
                                            {"1 egg"}}));
    // Without headings, the method lines that the shapes give stay apart too.
    const auto shapes = structuring::RecipeTextParser::parseStandaloneLines(
        {block("2 eggs"), block("1 cup milk"),
         block("Whisk the eggs and the milk together in a bowl until smooth and"),
         block("fry in a hot pan.")});
    EXPECT_EQ(stepTexts(shapes),
              (Steps{{"Whisk the eggs and the milk together in a bowl until smooth and"},
                     {"fry in a hot pan."}}));
}

// The uncertainAmount flag marks a line whose amount was read with doubt. The draft lists the
// indices of such ingredients.
TEST(RecipeTextParser, IngredientLinesReadWithDoubtStayMarked) {
    const auto doubtful = [](std::string text) {
        document::TextLine line = block(std::move(text));
        line.uncertainAmount = true;
        return line;
    };
    // A bullet alone is no ingredient: the marks count the lines that stay.
    const auto draft =
        parse({block("Ingredients"), block("•"), doubtful("4 cup soy sauce"), block("2 eggs"),
               doubtful("% tsp salt"), inner("and pepper"), block("Method"), block("Mix.")});
    EXPECT_EQ(draft.ingredients,
              (std::vector<std::string>{"4 cup soy sauce", "2 eggs", "% tsp salt and pepper"}));
    EXPECT_EQ(draft.uncertainAmounts, (std::vector<std::size_t>{0, 2}));
}
