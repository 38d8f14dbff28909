#include "RecipeBoundaries.h"

#include "cuvo/document/PlainTextLines.h"
#include "cuvo/structuring/RecipeTextParser.h"

#include <gtest/gtest.h>

using namespace cuvo;
using document::TextLine;

namespace {

// A line of a page: `height` over the body text's, starting a block, in `column` of `page`.
TextLine line(std::string text, double height = 1.0, int column = -1, int page = 0) {
    TextLine result;
    result.text = std::move(text);
    result.startsBlock = true;
    result.afterParagraphBreak = true;
    result.relativeHeight = height;
    result.column = column;
    result.page = page;
    return result;
}

std::vector<std::string> titlesOf(const std::vector<std::vector<TextLine>>& parts) {
    std::vector<std::string> titles;
    for (const auto& part : parts)
        titles.push_back(structuring::RecipeTextParser::parse(part).title);
    return titles;
}

std::vector<TextLine> markdown(std::string_view text) {
    return document::PlainTextLines::lines(text);
}

struct Case {
    const char* name;
    std::vector<TextLine> lines;
    std::vector<std::string> titles; // of the recipes found, in order
};

TEST(RecipeBoundaries, FindsEachRecipeAtItsTitleAndKeepsOneRecipeWhole) {
    const std::vector<Case> cases = {
        {"two recipes, titles set large",
         {line("Green Soup", 2), line("Ingredients", 1.3), line("1 kg spinach"),
          line("1 litre stock"), line("Method", 1.3), line("Simmer the spinach in the stock."),
          line("Blend it."), line("Toast", 2), line("Ingredients", 1.3), line("2 slices bread"),
          line("Method", 1.3), line("Toast the bread.")},
         {"Green Soup", "Toast"}},
        {"the next recipe at the top of a page, the last step unpunctuated",
         {line("Green Soup"), line("Ingredients"), line("1 kg spinach"), line("Method"),
          line("Simmer the spinach."), line("Serve hot"), line("toast", 1, -1, 1),
          line("Ingredients", 1, -1, 1), line("2 slices bread", 1, -1, 1), line("Method", 1, -1, 1),
          line("Toast the bread.", 1, -1, 1)},
         {"Green Soup", "toast"}},
        {"plain text: the title written as a heading after the last step",
         markdown("Green Soup\nIngredients\n1 kg spinach\nMethod\nSimmer the spinach.\nServe "
                  "hot\nCheese On Toast\nMakes 2\nIngredients\n2 slices bread\nMethod\nToast "
                  "the bread.\n"),
         {"Green Soup", "Cheese On Toast"}},
        {"a recipe's parts, each with ingredients and a method, under its title",
         markdown("# Apple Pie\n\n## Pastry\n\n### Ingredients\n\n- 250 g flour\n- 125 g "
                  "butter\n\n### Method\n\nRub the butter into the flour.\n\n## Filling\n\n### "
                  "Ingredients\n\n- 1 kg apples\n\n### Method\n\nSlice the apples and fill the "
                  "pie.\n"),
         {"Apple Pie"}},
        {"a part named as one (\"For the sauce\") after the method",
         {line("Satay"), line("Ingredients"), line("500 g chicken"), line("Method"),
          line("Grill the chicken."), line("For the sauce"), line("Ingredients"),
          line("4 tbsp peanut butter"), line("Method"), line("Warm the peanut butter.")},
         {"Satay"}},
        {"a second ingredients heading without a title before it",
         {line("Satay"), line("Ingredients"), line("500 g chicken"), line("Method"),
          line("Grill the chicken."), line("Ingredients"), line("4 tbsp peanut butter"),
          line("Method"), line("Warm the peanut butter.")},
         {"Satay"}},
        {"a title whose recipe has no method is no recipe of its own",
         {line("Green Soup", 2), line("Ingredients"), line("1 kg spinach"), line("Method"),
          line("Simmer the spinach."), line("Garnish", 2), line("Ingredients"),
          line("1 handful croutons")},
         {"Green Soup"}},
        {"recipes without headings: a block of amounts after the method",
         {line("Green Soup", 2), line("1 kg spinach"), line("1 litre stock"),
          line("Simmer the spinach in the stock until soft, then blend it."), line("Toast", 2),
          line("2 slices bread"), line("1 tbsp butter"),
          line("Toast the bread under the grill until golden and butter it.")},
         {"Green Soup", "Toast"}},
    };
    for (const Case& c : cases) {
        const auto parts = structuring::RecipeBoundaries::recipes(c.lines);
        EXPECT_EQ(titlesOf(parts), c.titles) << c.name;
        std::size_t count = 0;
        for (const auto& part : parts)
            count += part.size();
        EXPECT_EQ(count, c.lines.size()) << c.name << ": every line is in one recipe";
        if (parts.size() == 1) {
            EXPECT_EQ(parts.front(), c.lines) << c.name << ": one recipe as given";
        }
    }
}

// Two recipes side by side, whose columns the page's reading order interleaves block by block.
TEST(RecipeBoundaries, ReadsTwoColumnsThatEachHoldARecipeOneAfterTheOther) {
    const std::vector<TextLine> lines = {
        line("Quick Salads", 2.5),
        line("Fennel Salad", 2, 0),
        line("Ingredients", 1.3, 0),
        line("1 fennel bulb", 1, 0),
        line("Lentil Salad", 2, 1),
        line("Ingredients", 1.3, 1),
        line("250 g lentils", 1, 1),
        line("Method", 1.3, 0),
        line("Slice the fennel thinly.", 1, 0),
        line("Method", 1.3, 1),
        line("Simmer the lentils.", 1, 1),
    };
    const auto parts = structuring::RecipeBoundaries::recipes(lines);
    ASSERT_EQ(parts.size(), 2u);
    const model::RecipeDraft fennel = structuring::RecipeTextParser::parse(parts[0]);
    const model::RecipeDraft lentils = structuring::RecipeTextParser::parse(parts[1]);
    EXPECT_EQ(fennel.ingredients, std::vector<std::string>{"1 fennel bulb"});
    ASSERT_EQ(fennel.steps.size(), 1u);
    EXPECT_EQ(fennel.steps[0].paragraphs, std::vector<std::string>{"Slice the fennel thinly."});
    EXPECT_EQ(lentils.title, "Lentil Salad");
    EXPECT_EQ(lentils.ingredients, std::vector<std::string>{"250 g lentils"});
    ASSERT_EQ(lentils.steps.size(), 1u);
    EXPECT_EQ(lentils.steps[0].paragraphs, std::vector<std::string>{"Simmer the lentils."});

    // One recipe over two columns, ingredients left and method right, is read as the page
    // gives it.
    const std::vector<TextLine> oneRecipe = {
        line("Fennel Salad", 2), line("Ingredients", 1.3, 0),     line("1 fennel bulb", 1, 0),
        line("Method", 1.3, 1),  line("Slice the fennel.", 1, 1),
    };
    EXPECT_EQ(structuring::RecipeBoundaries::recipes(oneRecipe),
              std::vector<std::vector<TextLine>>{oneRecipe});
}

TEST(RecipeBoundaries, NoLinesGiveOneEmptyPart) {
    EXPECT_EQ(structuring::RecipeBoundaries::recipes({}), std::vector<std::vector<TextLine>>(1));
}

} // namespace

// A hostile text of a method followed by twenty thousand ingredients headings and short
// lines, none a title: each heading looks back a few lines only, not to the start of the text.
TEST(RecipeBoundaries, AFileOfHeadingsIsSearchedAFewLinesBackEachTime) {
    std::string text = "Soup\nIngredients\n1 kg tomatoes\nMethod\nSimmer the tomatoes.\n";
    for (int i = 0; i < 20'000; ++i)
        text += "Ingredients\nstir it in.\n";
    const auto lines = document::PlainTextLines::lines(text);
    EXPECT_EQ(structuring::RecipeBoundaries::recipes(lines).size(), 1u);
}
