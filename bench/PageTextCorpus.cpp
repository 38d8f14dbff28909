// RecipeImporter::parse of the pages without recipe data (tests/fixtures/pages-without-data),
// where the recipe comes from microdata or from the page's own text: the time per page, and,
// printed before the timings, how many of the expected ingredient lines and steps come out
// exactly right over the corpus (goal: at least 80% of each).

#include "cuvo/platform/Url.h"
#include "cuvo/web/RecipeImporter.h"
#include "support/PageCorpus.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

using namespace cuvo;
using testing_support::stepTexts;

namespace {

const platform::Url pageAddress = *platform::Url::parse("https://www.example.org/recipe");

void printScores(const std::vector<testing_support::CorpusPage>& pages) {
    testing_support::CorpusScore total;
    for (const auto& page : pages) {
        const model::RecipeDraft draft = web::RecipeImporter::parse(page.html, pageAddress);
        const auto score = testing_support::score(page, draft.ingredients, stepTexts(draft));
        std::printf("%-40s ingredients %zu/%zu (+%zu)  steps %zu/%zu (+%zu)\n", page.name.c_str(),
                    score.matchedIngredients, score.expectedIngredients, score.extraIngredients,
                    score.matchedSteps, score.expectedSteps, score.extraSteps);
        total += score;
    }
    std::printf("%zu pages: ingredient lines exactly right %.1f%% (%zu/%zu, %zu extra), steps "
                "%.1f%% (%zu/%zu, %zu extra)\n\n",
                pages.size(), 100 * total.ingredientShare(), total.matchedIngredients,
                total.expectedIngredients, total.extraIngredients, 100 * total.stepShare(),
                total.matchedSteps, total.expectedSteps, total.extraSteps);
}

void parsePage(benchmark::State& state, const testing_support::CorpusPage& page) {
    for (auto _ : state)
        benchmark::DoNotOptimize(web::RecipeImporter::parse(page.html, pageAddress));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.html.size()));
}

// A long blog post of about 500 KB (menus, story paragraphs with links, sidebars, a comment
// thread) around one of the corpus pages' recipes.
std::string largeBlogPage(const std::string& recipePage) {
    std::string html = "<!DOCTYPE html><html><head><title>A long post</title></head><body>"
                       "<header><nav><ul>";
    for (int i = 0; i < 200; ++i)
        html += "<li class=\"menu-item\"><a href=\"/c/" + std::to_string(i) + "\">Category " +
                std::to_string(i) + "</a></li>";
    html += "</ul></nav></header><main><article><div class=\"entry-content\">";
    while (html.size() < 400'000)
        html += "<p>We made this on a rainy <a href=\"/day\">Sunday</a>, and it was <em>so</em> "
                "good that we made it <strong>again</strong> the next day.</p>"
                "<figure><img src=\"/i.jpg\" alt=\"\"><figcaption>Step photo</figcaption></figure>";
    const auto bodyStart = recipePage.find("<body");
    html += recipePage.substr(bodyStart == std::string::npos ? 0 : bodyStart);
    html += "</div></article><section id=\"comments\"><ol class=\"comment-list\">";
    while (html.size() < 500'000)
        html += "<li class=\"comment\"><div class=\"comment-body\"><p>2 cups of sugar was too "
                "much for us.</p></div></li>";
    html += "</ol></section></main><footer><p>All rights reserved.</p></footer></body></html>";
    return html;
}

// The largest page a download takes (32 MB), all of it list items that the text reader must
// look at closely: each reads like a line of times. The element tree's node limit bounds it.
std::string hugeListPage() {
    std::string html = "<title>Huge</title><h2>Ingredients</h2><ul>";
    while (html.size() < 32'000'000)
        html += "<li>Prep time: 5 mins, cook time: 1 hr 10 mins</li>";
    return html + "</ul>";
}

} // namespace

int main(int argc, char** argv) {
    const auto pages = testing_support::pagesWithoutData();
    printScores(pages);
    for (const auto& page : pages)
        benchmark::RegisterBenchmark(("Parse/" + page.name).c_str(), parsePage, page);
    if (!pages.empty()) {
        testing_support::CorpusPage large = pages.front();
        large.name = "large-blog-page";
        large.html = largeBlogPage(large.html);
        benchmark::RegisterBenchmark("Parse/large-blog-page", parsePage, large);
        printScores({large});
        testing_support::CorpusPage huge;
        huge.name = "huge-list-page";
        huge.html = hugeListPage();
        benchmark::RegisterBenchmark("Parse/huge-list-page", parsePage, huge)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
