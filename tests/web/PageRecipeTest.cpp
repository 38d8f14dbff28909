/*
 * Tests how PageRecipe::in finds the ingredient lines and steps a parsed HtmlDocument shows. It
 * checks that pages which only look like recipes give nothing, that both lists are cut at fixed
 * maximums, and that RecipeImporter::parse takes a title and summary from around the recipe. Each
 * table test parses every case's HTML on its own and streams the case name into any failure, so a
 * failing row names itself. stepTexts flattens each RecipeStep into one string, which lets the
 * expected steps be written as plain strings beside the ingredient lines.
 */
#include "PageRecipe.h"

#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/web/RecipeImporter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;

namespace {

// The lines a case should yield, in page order; a case written with {} expects no ingredients and
// no steps.
struct Expected {
    std::vector<std::string> ingredients;
    std::vector<std::string> steps; // paragraphs joined by a space
};

// Builds one string per step, in step order, so a step count mismatch shows up as a vector size
// mismatch.
std::vector<std::string> stepTexts(const std::vector<model::RecipeStep>& steps) {
    std::vector<std::string> texts;
    for (const auto& step : steps) {
        std::string text;
        // A space goes in only once text is non-empty, so {"Chop the onion.", "Fry it."} becomes
        // "Chop the onion. Fry it." with no leading space, and a step with no paragraphs gives "".
        for (const auto& paragraph : step.paragraphs)
            text += (text.empty() ? "" : " ") + paragraph;
        texts.push_back(text);
    }
    return texts;
}

// One row of a table: name labels failures, html is the page source, expected is what should be
// found in it.
struct RecipeCase {
    const char* name;
    std::string html;
    Expected expected;
};

// Recipe cards as the common recipe plugins and hand-made sites write them.
TEST(PageRecipe, ReadsTheRecipeThatThePageShows) {
    // Worked readings of the rows. In the first, the amount, unit and name spans join with spaces
    // and the notes span goes in parentheses ("1 ½ tbsp garlic (minced)"); "Marinade", the
    // "Ingredients"/"Instructions" headings and the step's ingredient div are not lines. In the
    // second, the print-ingredients copy is dropped, but a second ingredients list keeps its own
    // "1 egg". In the fifth, "1. " and a "Step 2" span are removed, while the bare "3", "*" and
    // "Print recipe" items give no step. "10 minutes later" and "in step 1" keep their numbers.
    const RecipeCase cases[] = {
        {"a card naming its parts, notes set apart, group names left out",
         R"(<div class="wprm-recipe-container"><h2 class="wprm-recipe-name">Butter Chicken</h2>
         <div class="wprm-recipe-ingredients-container"><h3>Ingredients</h3>
         <div class="wprm-recipe-ingredient-group"><h4 class="wprm-recipe-group-name">Marinade</h4>
         <ul><li class="wprm-recipe-ingredient"><span class="wprm-recipe-ingredient-amount">1 ½</span>
         <span class="wprm-recipe-ingredient-unit">tbsp</span>
         <span class="wprm-recipe-ingredient-name">garlic</span>
         <span class="wprm-recipe-ingredient-notes">minced</span></li>
         <li class="wprm-recipe-ingredient"><span>500 g</span> chicken</li></ul></div></div>
         <div class="wprm-recipe-instructions-container"><h3>Instructions</h3><ul>
         <li class="wprm-recipe-instruction"><div class="wprm-recipe-instruction-text">Marinate.</div>
         <div class="wprm-recipe-instruction-ingredients">500 g chicken</div></li>
         <li class="wprm-recipe-instruction"><div>Grill.</div></li></ul></div></div>)",
         {{"1 ½ tbsp garlic (minced)", "500 g chicken"}, {"Marinate.", "Grill."}}},
        {"the same list twice (a print view) is read once, two lists of one recipe both",
         R"(<div class="ingredients"><ul><li>1 egg</li><li>2 cups milk</li></ul></div>
         <div class="print-ingredients"><ul><li>1 egg</li><li>2 cups milk</li></ul></div>
         <div class="ingredients"><ul><li>1 egg</li><li>1 tbsp sugar</li></ul></div>
         <ol class="instructions"><li>Whisk.</li></ol>)",
         {{"1 egg", "2 cups milk", "1 egg", "1 tbsp sugar"}, {"Whisk."}}},
        {"items of their own (a microformat's classes)",
         R"(<ul><li class="ingredient">200 g rice</li><li class="ingredient">1 l water</li></ul>
         <div class="instructions"><p>Rinse the rice.</p><p>Simmer it.</p></div>)",
         {{"200 g rice", "1 l water"}, {"Rinse the rice.", "Simmer it."}}},
        {"an amount set apart from its ingredient",
         R"(<div class="ingredient-list"><div>1</div><div>lb. ground chicken</div>
         <div>½</div><div>tsp. paprika</div></div><div class="steps"><p>Brown it.</p></div>)",
         {{"1 lb. ground chicken", "½ tsp. paprika"}, {"Brown it."}}},
        {"step numbers and labels are the draft's own, a tip before them has none",
         R"(<div class="ingredients"><ul><li>1 egg</li></ul></div><ol class="method">
         <li>Spray the pan well in step 1.</li><li>1. FOR THE CAKE: Heat the oven.</li>
         <li><span>Step 2</span><span>Beat the butter.</span></li><li>3</li><li>*</li>
         <li>Print recipe</li><li>10 minutes later, turn it.</li></ol>)",
         {{"1 egg"},
          {"Spray the pan well in step 1.", "FOR THE CAKE: Heat the oven.", "Beat the butter.",
           "10 minutes later, turn it."}}},
        {"headings in German, sub-headings name steps",
         R"(<main><h1>Pfannkuchen</h1><h2>Zutaten</h2><h3>Teig</h3><ul><li>200 g Mehl</li>
         <li>3 Eier</li><li>Salz</li></ul><h2>Zubereitung</h2><h3>Teig</h3>
         <p>Alles verrühren.</p><p>Ruhen lassen.</p><h2>Kommentare</h2><p>Lecker!</p></main>)",
         {{"200 g Mehl", "3 Eier", "Salz"}, {"Alles verrühren.", "Ruhen lassen."}}},
        {"the content box of a theme named after its layout",
         R"(<div class="content-sidebar-wrap"><div class="widget-area-2"><h1>Stew</h1>
         <h2>Ingredients</h2><ul><li>1 onion</li><li>2 carrots</li></ul>
         <h2>Directions</h2><p>Simmer for an hour.</p></div></div>
         <div class="sidebar"><h2>Ingredients</h2><ul><li>1 newsletter</li></ul></div>)",
         {{"1 onion", "2 carrots"}, {"Simmer for an hour."}}},
    };
    // EXPECT rather than ASSERT, so every row runs and both lists are reported even after a
    // failure.
    for (const auto& c : cases) {
        const auto found = web::PageRecipe::in(platform::HtmlDocument::parse(c.html));
        EXPECT_EQ(found.ingredients, c.expected.ingredients) << c.name;
        EXPECT_EQ(stepTexts(found.steps), c.expected.steps) << c.name;
    }
}

// Pages that hold no recipe give nothing, however much of their text looks like one.
TEST(PageRecipe, APageWithoutARecipeGivesNothing) {
    // These rows leave expected empty; only isEmpty() is checked, so any ingredient or step at all
    // fails the row.
    const RecipeCase cases[] = {
        {"a guide with steps and numbered lists",
         R"(<main><h1>Installing</h1><h2>Requirements</h2><ul><li>2 GB of memory</li>
         <li>10 GB of disk</li></ul><h2>Steps</h2><ol><li>Download the image.</li>
         <li>Write it to a stick.</li></ol></main>)",
         {}},
        {"a news article with counted things",
         R"(<article><h1>City plans</h1><p>The city will build:</p><ul><li>2 new parks</li>
         <li>3 bridges repaired</li><li>1 library</li></ul><p>Work starts in May.</p></article>)",
         {}},
        {"an ingredients heading over prose",
         R"(<h2>Ingredients</h2><p>Good butter matters more than anything else in baking.</p>
         <p>So does patience.</p><h2>Method</h2><p>Read on.</p>)",
         {}},
        {"an ingredients heading without a method",
         R"(<h2>Ingredients</h2><ul><li>1 cup flour</li><li>2 eggs</li></ul><p>More soon.</p>)",
         {}},
        {"an index of a reference manual",
         R"(<dl class="py method"><dt>1. append()</dt><dd>Adds an item.</dd></dl>
         <ol><li>1 item</li><li>2 items</li></ol>)",
         {}},
    };
    for (const auto& c : cases) {
        const auto found = web::PageRecipe::in(platform::HtmlDocument::parse(c.html));
        // The counts go into the message to show how much was wrongly found on a page that should
        // give nothing.
        EXPECT_TRUE(found.isEmpty()) << c.name << ": " << found.ingredients.size()
                                     << " ingredients, " << found.steps.size() << " steps";
    }
}

// 10,000 items per list must come back cut to exactly the maximums, so an overlong list is
// truncated rather than rejected; this holds only while both maximums are at most 10,000.
TEST(PageRecipe, ListsAreBounded) {
    std::string html = "<div class=\"ingredients\"><ul>";
    // Each line differs ("0 g sugar", "1 g sugar", …) so no duplicate handling can shrink the list
    // below the cap.
    for (int i = 0; i < 10'000; ++i)
        html += "<li>" + std::to_string(i) + " g sugar</li>";
    html += "</ul></div><ol class=\"instructions\">";
    for (int i = 0; i < 10'000; ++i)
        html += "<li>Stir " + std::to_string(i) + ".</li>";
    html += "</ol>";
    const auto found = web::PageRecipe::in(platform::HtmlDocument::parse(html));
    EXPECT_EQ(found.ingredients.size(), web::PageRecipe::maximumIngredients);
    EXPECT_EQ(found.steps.size(), web::PageRecipe::maximumSteps);
}

// The draft takes the page's recipe, its name and at most a paragraph of summary around it.
TEST(PageRecipeInParse, TheTitleAndSummaryComeFromAroundTheRecipe) {
    // The optional from Url::parse is dereferenced unchecked, so this literal must parse.
    const platform::Url address = *platform::Url::parse("https://www.example.org/stew");
    // An expected title or summary of "" means the draft must leave that field empty.
    struct Case {
        const char* name;
        std::string html;
        std::string title;
        std::string summary;
    } cases[] = {
        {"the card's name over the page's title",
         R"(<title>Best Stew Ever!! | Example Kitchen</title><div class="recipe-card">
         <h2 class="wprm-recipe-name">Beef Stew</h2><h3>Ingredients</h3><ul><li>1 kg beef</li>
         </ul><h3>Method</h3><p>Braise.</p></div>)",
         "Beef Stew", ""},
        {"the main heading, not a section heading",
         R"(<title>Stew</title><h1>Ingredients</h1><h1>Lamb Stew</h1><h2>Ingredients</h2>
         <ul><li>1 kg lamb</li><li>2 onions</li></ul><h2>Method</h2><p>Braise.</p>)",
         "Lamb Stew", ""},
        {"the page's title without the site's name",
         R"(<head><title>Orange Chicken - Example Kitchen</title>
         <meta property="og:site_name" content="Example Kitchen"></head><body>
         <p>A weeknight favourite.</p><h2>Ingredients</h2><ul><li>1 orange</li>
         <li>500 g chicken</li></ul><h2>Method</h2><p>Fry.</p></body>)",
         "Orange Chicken", ""},
        {"the paragraph under the heading",
         R"(<title>Soup</title><main><h1>Leek Soup</h1><p>A warming soup for cold days, ready in half an hour.</p>
         <h2>Ingredients</h2><ul><li>2 leeks</li><li>1 l stock</li></ul><h2>Method</h2>
         <p>Simmer.</p></main>)",
         "Leek Soup", "A warming soup for cold days, ready in half an hour."},
    };
    // The rows cover the following. The card's wprm name beats the page title. The first h1,
    // "Ingredients", is passed over for "Lamb Stew". The og:site_name "Example Kitchen" is removed
    // with its " - " separator from "Orange Chicken - Example Kitchen". The paragraph right under
    // the h1 becomes the summary. In the third row the paragraph before the ingredients heading is
    // not taken as summary.
    for (const auto& c : cases) {
        const model::RecipeDraft draft = web::RecipeImporter::parse(c.html, address);
        EXPECT_EQ(draft.title, c.title) << c.name;
        EXPECT_EQ(draft.summary, c.summary) << c.name;
    }
    // A page of filler gives no summary from its text, however long its first paragraph.
    const model::RecipeDraft filler = web::RecipeImporter::parse(
        "<title>Notes</title><p>" + std::string(200'000, 'x') + "</p>", address);
    // A 200,000-character single paragraph gives neither a summary nor ingredients.
    EXPECT_EQ(filler.summary, "");
    EXPECT_TRUE(filler.ingredients.empty());
}

} // namespace
