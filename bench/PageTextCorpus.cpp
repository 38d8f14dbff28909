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

namespace {

const platform::Url pageAddress = *platform::Url::parse("https://www.example.org/recipe");

std::vector<std::string> stepTexts(const model::RecipeDraft& draft) {
    std::vector<std::string> texts;
    for (const auto& step : draft.steps) {
        std::string text;
        for (const auto& paragraph : step.paragraphs)
            text += (text.empty() ? "" : " ") + paragraph;
        texts.push_back(text);
    }
    return texts;
}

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

} // namespace

int main(int argc, char** argv) {
    const auto pages = testing_support::pagesWithoutData();
    printScores(pages);
    for (const auto& page : pages)
        benchmark::RegisterBenchmark(("Parse/" + page.name).c_str(), parsePage, page);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
