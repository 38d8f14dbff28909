// The measurement on real pages is only as good as its two halves: the answer taken from a page's
// own recipe data, and the page without that data, which must keep everything else.

#include "support/RealPages.h"

#include "cuvo/platform/Regex.h"
#include "cuvo/web/RecipeImporter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::recipeKey;
using testing_support::withoutRecipeData;

// withoutRecipeData removes whole JSON-LD script elements, matched case-insensitively with any
// attributes around the type. It also removes the microdata attributes itemscope, itemtype,
// itemprop, itemid and itemref in every quoting. Other scripts, comments, plain text and
// lookalikes such as data-itemprop or itemscopes stay as they are. Only the attribute goes: `<li
// itemprop = "recipeIngredient" >` becomes `<li >`. An unclosed JSON-LD script takes the rest of
// the page with it.
TEST(RealPages, StrippingRemovesTheRecipeDataAndNothingElse) {
    struct Case {
        const char* name;
        std::string html;
        std::string stripped;
    } cases[] = {
        {"a JSON-LD script",
         R"(<p>a</p><script type="application/ld+json">{"@type":"Recipe"}</script>b)", "<p>a</p>b"},
        {"any case and more attributes",
         R"(<SCRIPT id=x TYPE='Application/LD+JSON' class="y">{}</Script >b)", "b"},
        {"a JSON-LD script holding markup",
         R"(<script type="application/ld+json">{"text":"<p>Mix</p>"}</script>b)", "b"},
        {"other scripts stay, markup in them untouched",
         R"(<script>var s = '<div itemprop="x">';</script>)",
         R"(<script>var s = '<div itemprop="x">';</script>)"},
        {"microdata attributes in every quoting",
         R"(<div itemscope itemtype="https://schema.org/Recipe" class="card"><span ITEMPROP='name'>Soup</span><meta itemprop=cookTime content=PT1H><li itemprop = "recipeIngredient" >1 egg</li></div>)",
         R"(<div class="card"><span>Soup</span><meta content=PT1H><li >1 egg</li></div>)"},
        {"itemref and itemid", R"(<div itemscope itemid="urn:x" itemref="a b">x</div>)",
         "<div>x</div>"},
        {"attributes that only look like microdata",
         R"(<div data-itemprop="name" title="itemprop='x'" itemscopes>x</div>)",
         R"(<div data-itemprop="name" title="itemprop='x'" itemscopes>x</div>)"},
        {"a greater-than sign inside a quoted value",
         R"(<a itemprop="url" title="a > b" href="/x">x</a>)",
         R"(<a title="a > b" href="/x">x</a>)"},
        {"comments and text stay as they are", "<!-- <div itemprop=\"x\"> --><p>1 < 2 itemprop</p>",
         "<!-- <div itemprop=\"x\"> --><p>1 < 2 itemprop</p>"},
        {"an unclosed JSON-LD script ends the page",
         R"(a<script type="application/ld+json">{"@type":)", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutRecipeData(c.html), c.stripped) << c.name;
}

// recipeKey reads the recipe from JSON-LD or microdata into cleaned text. References are decoded,
// tags removed, whitespace collapsed and empty lines dropped. Instruction text splits at <br> and
// blank lines, and a HowToStep's paragraphs join with a space. A step without text uses its name,
// and an "ingredients" field is read like recipeIngredient.
TEST(RealPages, TheKeyIsTheRecipeDataAsAReaderWritesItDown) {
    struct Case {
        const char* name;
        std::string html;
        std::string title;
        std::vector<std::string> ingredients;
        std::vector<std::string> steps;
    } cases[] = {
        {"plain JSON-LD, texts cleaned",
         R"(<script type="application/ld+json">{"@type":"Recipe","name":"Fish &amp; Chips",
            "recipeIngredient":["  1 kg\n potatoes ","","salt&nbsp;&amp; pepper","<b>2</b> fillets"],
            "recipeInstructions":"Peel.<br>Fry.\n\nServe &ndash; hot."}</script>)",
         "Fish & Chips",
         {"1 kg potatoes", "salt & pepper", "2 fillets"},
         {"Peel.", "Fry.", "Serve \u2013 hot."}},
        {"a recipe in a graph, with sections and steps",
         R"(<script type="application/ld+json">{"@graph":[{"@type":"WebPage"},{"@type":["Recipe"],
            "name":["Stew"],"recipeIngredient":"1 onion\n2 carrots",
            "recipeInstructions":[{"@type":"HowToSection","name":"Base","itemListElement":[
              {"@type":"HowToStep","text":"<p>Chop the onion.</p><p>Fry it.</p>"},
              {"@type":"HowToStep","name":"Add the carrots."}]},
              {"@type":"HowToStep","text":"Simmer."}]}]}</script>)",
         "Stew",
         {"1 onion", "2 carrots"},
         {"Chop the onion. Fry it.", "Add the carrots.", "Simmer."}},
        {"the first complete recipe: an unreadable block and an empty recipe are passed over",
         R"(<script type="application/ld+json">{"@type":"Recipe",</script>
            <script type="application/ld+json">{"@type":"Recipe","name":"Empty"}</script>
            <script type="application/ld+json">{"@type":"Recipe","name":"Tea",
            "ingredients":["1 tea bag"],"recipeInstructions":["Steep."]}</script>)",
         "Tea",
         {"1 tea bag"},
         {"Steep."}},
        {"microdata inside another item's element",
         R"(<body itemscope itemtype="http://schema.org/WebPage"><div itemscope
            itemtype="http://schema.org/Recipe"><h1 itemprop="name">Toast</h1>
            <li itemprop="recipeIngredient">1 slice of bread</li><div itemprop="recipeInstructions"
            itemscope itemtype="http://schema.org/HowToStep"><p itemprop="text">Toast it.</p></div>
            </div></body>)",
         "Toast",
         {"1 slice of bread"},
         {"Toast it."}},
    };
    for (const auto& c : cases) {
        const auto key = recipeKey(c.html);
        // ASSERT leaves the whole test on a missing key, so key is never dereferenced empty,
        // though later rows are then skipped.
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(key->title, c.title) << c.name;
        EXPECT_EQ(key->ingredients, c.ingredients) << c.name;
        EXPECT_EQ(key->steps, c.steps) << c.name;
    }
}

// The third page has a name and an ingredient but no instructions, and that alone is enough to
// give no key.
TEST(RealPages, APageWithoutACompleteRecipeHasNoKey) {
    for (const char* html : {
             "<p>No data</p>",
             R"(<script type="application/ld+json">{"@type":"Article","name":"News"}</script>)",
             R"(<script type="application/ld+json">{"@type":"Recipe","name":"Soup",
                "recipeIngredient":["1 leek"]}</script>)",
         })
        EXPECT_FALSE(recipeKey(html)) << html;
}

// Committed recipe pages must already be stripped. Their HTML gives no key, and stripping it again
// changes nothing. Their stored key must have a title, ingredients and steps.
TEST(RealPages, TheCommittedSampleHoldsNoRecipeDataBesideItsAnswers) {
    const auto sample = testing_support::realPageSample();
    ASSERT_FALSE(sample.recipePages.empty());
    ASSERT_FALSE(sample.otherPages.empty());
    for (const auto& page : sample.recipePages) {
        EXPECT_FALSE(recipeKey(page.html)) << page.name;
        EXPECT_EQ(withoutRecipeData(page.html), page.html) << page.name;
        EXPECT_FALSE(page.key.title.empty()) << page.name;
        EXPECT_FALSE(page.key.ingredients.empty()) << page.name;
        EXPECT_FALSE(page.key.steps.empty()) << page.name;
    }
    for (const auto& page : sample.otherPages)
        EXPECT_FALSE(recipeKey(page.html)) << page.name;
}

// The pattern matches decimal, hexadecimal and named references only when closed by ';'.
TEST(RealPages, TheSampleReadsWithEveryReferenceDecoded) {
    // What a reader sees never shows a character reference.
    const cuvo::platform::Regex reference(R"(&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z][a-zA-Z0-9]*);)");
    const auto sample = testing_support::realPageSample();
    const auto address = *cuvo::platform::Url::parse("https://www.example.org/page");
    // Pointers let both page lists run through one loop without copying either vector.
    for (const auto* pages : {&sample.recipePages, &sample.otherPages})
        for (const auto& page : *pages) {
            const auto draft = cuvo::web::RecipeImporter::parse(page.html, address);
            std::vector<std::string> texts{draft.title, draft.summary, draft.author,
                                           draft.publisher, draft.yield};
            texts.insert(texts.end(), draft.ingredients.begin(), draft.ingredients.end());
            for (const auto& step : draft.steps)
                texts.insert(texts.end(), step.paragraphs.begin(), step.paragraphs.end());
            for (const auto& text : texts)
                EXPECT_FALSE(reference.isFound(text)) << page.name << ": " << text;
            // An image is optional; when one is found it must be a web address.
            if (draft.imageURL) {
                EXPECT_TRUE(draft.imageURL->isWebAddress()) << page.name;
            }
        }
}

// The committed sample as a floor under the measurement on the whole corpora: documentation
// pages gain nothing, and the recipe pages' own cards and headings are read.
TEST(RealPages, TheSampleIsReadAsARecipeOnlyWhereItHoldsOne) {
    // Other pages must gain neither ingredients nor steps. The recipe pages only need a share of
    // 0.7, below the 0.8 asked of the larger corpus.
    const auto sample = testing_support::realPageSample();
    const auto address = *cuvo::platform::Url::parse("https://www.example.org/page");
    for (const auto& page : sample.otherPages) {
        const auto draft = cuvo::web::RecipeImporter::parse(page.html, address);
        EXPECT_TRUE(draft.ingredients.empty()) << page.name;
        EXPECT_TRUE(draft.steps.empty()) << page.name;
    }
    testing_support::CorpusScore total;
    for (const auto& page : sample.recipePages) {
        const auto draft = cuvo::web::RecipeImporter::parse(page.html, address);
        total += testing_support::score(testing_support::corpusPage(page), draft.ingredients,
                                        testing_support::stepTexts(draft));
    }
    EXPECT_GE(total.ingredientShare(), 0.7);
    EXPECT_GE(total.stepShare(), 0.7);
}
