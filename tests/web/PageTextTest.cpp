/*
 * Tests how PageText::lines turns a parsed HtmlDocument into TextLine values that follow its
 * rendered layout. It also covers PageRecipe cases that depend on that layout, and how
 * RecipeImporter::parse combines page text with JSON-LD recipe data. The line cases are
 * value-parameterised and named after each case for gtest. The import tests check several things:
 * page text only fills the fields the structured data leaves empty, navigation, comment and footer
 * lists are skipped, a very deep page is read up to a bound, and a shared corpus of pages without
 * data scores at least 0.8 on ingredients and on steps.
 */
#include "PageText.h"

#include "PageRecipe.h"
#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/web/RecipeImporter.h"
#include "support/PageCorpus.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;
using testing_support::stepTexts;

namespace {

// Dereferenced unchecked, so the literal must parse; every import test here uses this one address.
const platform::Url pageAddress = *platform::Url::parse("https://www.example.org/r/1");

// Each expected TextLine is written as text, a boolean that is true in every case here, and a
// number that grows with heading level.
struct LinesCase {
    std::string name;
    std::string html;
    std::vector<document::TextLine> lines;
};

// An empty fixture, needed only because TEST_P requires a TestWithParam type.
class PageTextLines : public testing::TestWithParam<LinesCase> {};

TEST_P(PageTextLines, FollowTheRenderedStructure) {
    EXPECT_EQ(web::PageText::lines(platform::HtmlDocument::parse(GetParam().html)),
              GetParam().lines);
}

// Worked numbers from the cases: h1 gives 2.0, h2 1.7, h4 1.25, a plain paragraph 1.0, and a
// paragraph wholly in bold 1.05. Inline elements and the cells of a table row join with single
// spaces, with newlines and runs of spaces collapsed. Only the "&amp;" paragraph survives the
// hidden and page-furniture elements. The lambda names each instance after its case, so names must
// stay unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageTextLines,
    testing::Values(
        LinesCase{"HeadingsAreTallerByLevel",
                  "<h1>Title</h1><h2>Ingredients</h2><h4>Sauce</h4><p>Text</p>",
                  {{"Title", true, 2.0},
                   {"Ingredients", true, 1.7},
                   {"Sauce", true, 1.25},
                   {"Text", true, 1.0}}},
        LinesCase{
            "BreaksAndBlocksEndLinesInlineElementsDoNot",
            "<div>2 <span>cups</span>\n  <a href=x>flour</a><br>1 egg<div>Salt</div>Oil</div>",
            {{"2 cups flour", true, 1.0},
             {"1 egg", true, 1.0},
             {"Salt", true, 1.0},
             {"Oil", true, 1.0}}},
        LinesCase{"ListItemsAndTableRowsAreLines",
                  "<ul><li>One<li>Two</ul><table><tr><td>200 g</td><td>flour</td><tr><td>1</td>"
                  "<td>egg</td></table>",
                  {{"One", true, 1.0},
                   {"Two", true, 1.0},
                   {"200 g flour", true, 1.0},
                   {"1 egg", true, 1.0}}},
        LinesCase{"ALineAllInBoldIsASmallHeading",
                  "<p><strong>For the sauce:</strong></p><p><b>2</b> eggs</p>",
                  {{"For the sauce:", true, 1.05}, {"2 eggs", true, 1.0}}},
        LinesCase{"PageFurnitureAndHiddenTextAreNotRead",
                  "<nav><li>1 Home</li></nav><header>Site</header><p>Kept &amp; read</p>"
                  "<script>var a = '<p>2 eggs</p>';</script><style>p{}</style>"
                  "<aside>3 Tips</aside><form><li>4 Search</li></form><footer>5 Links</footer>"
                  "<div class=\"comment-list\"><li>6 cups</li></div><p hidden>7 g</p>"
                  "<span style=\"display: none\">8 g</span><noscript>9 g</noscript>"
                  "<!-- <p>10 g</p> --><template><p>11 g</p></template>",
                  {{"Kept & read", true, 1.0}}},
        LinesCase{
            "StateClassesOfThePageDoNotHideIt",
            "<body class=\"single comments-open\"><div class=\"has-sidebar\"><div class=\"post "
            "category-social-dinners\"><p>Read</p></div></div></body>",
            {{"Read", true, 1.0}}}),
    [](const auto& info) { return info.param.name; });

// The article's own "Ingredients" list above the card must lose to the card's list and method.
TEST(PageRecipe, ARecipeCardIsReadBeforeTheStoryAroundIt) {
    const auto document = platform::HtmlDocument::parse(
        "<article><h2>Ingredients</h2><ul><li>Good butter matters</li></ul>"
        "<div class=\"recipe-card\"><h3>Ingredients</h3><ul><li>100 g butter</li></ul>"
        "<h3>Method</h3><ol><li>Melt it.</li></ol></div></article>");
    const web::PageRecipe::Found draft = web::PageRecipe::in(document);
    EXPECT_EQ(draft.ingredients, std::vector<std::string>{"100 g butter"});
    ASSERT_EQ(draft.steps.size(), 1u);
    EXPECT_EQ(draft.steps[0].paragraphs, std::vector<std::string>{"Melt it."});
}

// "Make the dough" titles only the first paragraph after it, so "Rest." becomes an untitled step.
// The bold "Filling" line is not an ingredient, yet the list under it still joins the first.
TEST(PageRecipe, SubHeadingsAreNoIngredientsAndNameTheStepsAfterThem) {
    const auto document = platform::HtmlDocument::parse(
        "<h2>Ingredients</h2><h3>Dough</h3><ul><li>200 g flour</li></ul>"
        "<p><b>Filling</b></p><ul><li>2 apples</li></ul>"
        "<h2>Method</h2><h3>Make the dough</h3><p>Knead.</p><p>Rest.</p><h3>Fill</h3><p>Fill.</p>");
    const web::PageRecipe::Found draft = web::PageRecipe::in(document);
    EXPECT_EQ(draft.ingredients, (std::vector<std::string>{"200 g flour", "2 apples"}));
    ASSERT_EQ(draft.steps.size(), 3u);
    EXPECT_EQ(draft.steps[0].title, "Make the dough");
    EXPECT_EQ(draft.steps[0].paragraphs, std::vector<std::string>{"Knead."});
    EXPECT_EQ(draft.steps[1].title, std::nullopt);
    EXPECT_EQ(draft.steps[2].title, "Fill");
}

// With name, ingredients and instructions all in the JSON-LD, none of the page's "Serves 6", "Prep
// time" or "By" lines may fill a field.
TEST(PageTextInParse, AddsNothingWhenTheRecipeDataAreComplete) {
    const std::string html =
        R"(<html><head><script type="application/ld+json">{"@type":"Recipe","name":"Soup",
        "recipeIngredient":["1 leek"],"recipeInstructions":"Simmer."}</script></head><body>
        <p>By Someone Else</p><p>Serves 6</p><p>Prep time: 5 mins</p>
        <h2>Ingredients</h2><ul><li>2 leeks</li></ul><h2>Method</h2><p>Boil.</p></body></html>)";
    const model::RecipeDraft draft = web::RecipeImporter::parse(html, pageAddress);
    EXPECT_EQ(draft.ingredients, std::vector<std::string>{"1 leek"});
    EXPECT_EQ(stepTexts(draft), std::vector<std::string>{"Simmer."});
    EXPECT_EQ(draft.yield, "");
    EXPECT_EQ(draft.prepMinutes, std::nullopt);
    EXPECT_EQ(draft.author, "");
}

// The JSON-LD "4 bowls" and "1 leek" win over the page's "Serves 6" and "2 leeks". The cook time
// (25) and the steps, which the data lacks, come from the page text.
TEST(PageTextInParse, FillsOnlyWhatTheRecipeDataLeaveOut) {
    const std::string html =
        R"(<html><head><title>Soup</title><script type="application/ld+json">{"@type":"Recipe",
        "name":"Soup","recipeYield":"4 bowls","recipeIngredient":["1 leek"]}</script></head><body>
        <main><h1>Soup</h1><p>Serves 6</p><p>Cook time: 25 mins</p>
        <h2>Ingredients</h2><ul><li>2 leeks</li></ul>
        <h2>Method</h2><p>Sweat the leeks.</p><p>Simmer for 20 minutes.</p></main></body></html>)";
    const model::RecipeDraft draft = web::RecipeImporter::parse(html, pageAddress);
    EXPECT_EQ(draft.ingredients, std::vector<std::string>{"1 leek"});
    EXPECT_EQ(draft.yield, "4 bowls");
    EXPECT_EQ(draft.cookMinutes, 25);
    EXPECT_EQ(stepTexts(draft),
              (std::vector<std::string>{"Sweat the leeks.", "Simmer for 20 minutes."}));
}

// The same lists under Ingredients headings in nav, the comments section and the footer must not
// leak in, and isComplete() must hold once the real lists are read.
TEST(PageTextInParse, ListsInNavigationFooterAndCommentsAreNoIngredients) {
    const std::string html =
        R"(<html><head><title>Rice</title></head><body>
        <nav><ul><li>10 Quick Dinners</li><li>5 Ingredient Meals</li></ul></nav>
        <div class="wrap"><h1>Rice</h1><h2>Ingredients</h2><ul><li>200 g rice</li>
        <li>400 ml water</li></ul><h2>Method</h2><p>Simmer for 12 minutes.</p></div>
        <section id="comments"><h3>Ingredients</h3><ul><li>1 tsp salt helps</li></ul></section>
        <footer><h3>Ingredients</h3><ul><li>2 Privacy</li></ul></footer></body></html>)";
    const model::RecipeDraft draft = web::RecipeImporter::parse(html, pageAddress);
    EXPECT_EQ(draft.ingredients, (std::vector<std::string>{"200 g rice", "400 ml water"}));
    EXPECT_EQ(stepTexts(draft), std::vector<std::string>{"Simmer for 12 minutes."});
    EXPECT_TRUE(draft.isComplete());
}

// A page with a title and prose but no ingredient or step lines leaves both lists empty.
TEST(PageTextInParse, APageWithoutRecipeTextStaysWithoutIngredientsAndSteps) {
    const model::RecipeDraft draft = web::RecipeImporter::parse(
        "<title>About us</title><h1>About us</h1><p>We write about food and travel.</p>",
        pageAddress);
    EXPECT_TRUE(draft.ingredients.empty());
    EXPECT_TRUE(draft.steps.empty());
}

// 100,000 unclosed divs push "Bake." past the depth bound. The text before them must still be read
// in full.
TEST(PageTextInParse, AHostilyDeepPageIsReadUpToItsDepthBound) {
    std::string html = "<title>Deep</title><h2>Ingredients</h2><ul><li>1 egg</li>"
                       "<li>1 cup milk</li></ul><h2>Method</h2><p>Whisk.</p>";
    for (int i = 0; i < 100'000; ++i)
        html += "<div>";
    html += "<p>Bake.</p>";
    const model::RecipeDraft draft = web::RecipeImporter::parse(html, pageAddress);
    EXPECT_EQ(draft.title, "Deep");
    EXPECT_EQ(draft.ingredients, (std::vector<std::string>{"1 egg", "1 cup milk"}));
    EXPECT_EQ(stepTexts(draft), std::vector<std::string>{"Whisk."}); // the rest is past the bound
}

// Scores are summed over all pages before the shares are taken, so one bad page only lowers the
// total; the corpus must hold at least 30 pages.
TEST(PageCorpus, FourFifthsOfIngredientLinesAndStepsAreExactlyRight) {
    const auto pages = testing_support::pagesWithoutData();
    ASSERT_GE(pages.size(), 30u);
    testing_support::CorpusScore total;
    for (const auto& page : pages) {
        const model::RecipeDraft draft = web::RecipeImporter::parse(page.html, pageAddress);
        total += testing_support::score(page, draft.ingredients, stepTexts(draft));
    }
    EXPECT_GE(total.ingredientShare(), 0.8);
    EXPECT_GE(total.stepShare(), 0.8);
}

} // namespace
