// RecipeImporter::parse on real pages that nobody here wrote (scripts/fetch-page-corpora.sh puts
// them in $CUVO_PAGE_CORPORA, else ~/.cache/cuvo/corpora). Printed before the timings:
//
// - recipe pages with their JSON-LD and microdata taken out, scored against that data: the share
//   of titles, of ingredient lines and of steps that come out exactly right, and the extras;
// - pages that hold no recipe: the share whose draft gains an ingredient or a step (goal: at most
//   1%), and the worst of them;
// - the time of one parse per page, its spread and the slowest pages.
//
// Then each source's pages are timed, per page. CUVO_PAGE_CORPORA_SHOW=1 also prints each recipe
// page's score and each page without a recipe that gains anything.

#include "cuvo/platform/Url.h"
#include "cuvo/web/RecipeImporter.h"
#include "support/RealPages.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace cuvo;
using testing_support::RealPage;

namespace {

// Every page is parsed against this one address, so any relative link or image on any page
// resolves against the same base, whichever site the page came from.
const platform::Url pageAddress = *platform::Url::parse("https://www.example.org/page");

bool showEachPage() {
    const char* show = std::getenv("CUVO_PAGE_CORPORA_SHOW");
    // Any non-empty value other than exactly "0" turns the per-page lines on: "1", "yes" and even
    // "00" count, while an unset variable, "" and "0" do not.
    return show && *show && std::string(show) != "0";
}

// The draft that the page gives; an empty one when the importer finds no title.
model::RecipeDraft draftOf(const std::string& html) {
    // A page whose parse throws counts as an empty draft. On a recipe page it then scores no
    // title, lines or steps; on a page without a recipe it gains nothing.
    try {
        return web::RecipeImporter::parse(html, pageAddress);
    } catch (const std::exception&) {
        return {};
    }
}

// The page pointer points into the loaded corpora, so they must outlive every Timed that refers to
// them.
struct Timed {
    const RealPage* page;
    double milliseconds;
};

// The clock covers the whole draftOf call, including any caught exception. Both scoring passes
// append to the same vector, so printTimes reports recipe pages and other pages together.
model::RecipeDraft timedDraft(const RealPage& page, std::vector<Timed>& times) {
    const auto start = std::chrono::steady_clock::now();
    model::RecipeDraft draft = draftOf(page.html);
    times.push_back(
        {&page, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count()});
    return draft;
}

// A zero whole prints 0.0 instead of dividing by zero. For example, percent(3, 8) gives " 37.5%
// (3/8)", with 37.5 padded to a width of 5.
std::string percent(std::size_t part, std::size_t whole) {
    char text[64];
    std::snprintf(text, sizeof text, "%5.1f%% (%zu/%zu)", whole ? 100.0 * part / whole : 0.0, part,
                  whole);
    return text;
}

// The counts add up per source and over all pages. The score sums matched and expected lines and
// steps, plus the extras the draft adds beyond the page's data.
struct RecipeTally {
    std::size_t pages = 0;
    std::size_t titles = 0;
    std::size_t completeDrafts = 0;
    testing_support::CorpusScore score;
};

// The column widths line up with the header printed in scoreRecipePages. The extra ingredient
// lines and steps are raw counts, not shares.
void printRecipeRow(const std::string& source, const RecipeTally& tally) {
    std::printf("%-14s %5zu  %-19s %-22s %-22s %6zu %6zu  %s\n", source.c_str(), tally.pages,
                percent(tally.titles, tally.pages).c_str(),
                percent(tally.score.matchedIngredients, tally.score.expectedIngredients).c_str(),
                percent(tally.score.matchedSteps, tally.score.expectedSteps).c_str(),
                tally.score.extraIngredients, tally.score.extraSteps,
                percent(tally.completeDrafts, tally.pages).c_str());
}

// Only pages that carry a key are scored. The loader reports the other recipe pages by name in
// recipePagesWithoutKey, and here they are only counted and, if asked, listed.
void scoreRecipePages(const testing_support::RealPageCorpora& corpora, std::vector<Timed>& times) {
    std::printf("Recipe pages without their recipe data: %zu scored, %zu left out (their data "
                "holds no title, ingredient and step)\n",
                corpora.recipePages.size(), corpora.recipePagesWithoutKey.size());
    if (showEachPage())
        for (const auto& name : corpora.recipePagesWithoutKey)
            std::printf("  left out: %s\n", name.c_str());
    std::printf("%-14s %5s  %-19s %-22s %-22s %6s %6s  %s\n", "source", "pages", "titles right",
                "ingredient lines right", "steps right", "+ingr", "+steps", "complete drafts");
    // The std::map orders the rows by source name. The "all" row is printed after them.
    std::map<std::string, RecipeTally> bySource;
    RecipeTally total;
    for (const auto& page : corpora.recipePages) {
        const model::RecipeDraft draft = timedDraft(page, times);
        // The page's key is compared with the draft's ingredient lines and step texts. Lines and
        // steps must come out exactly right to count as matched.
        const auto score =
            testing_support::score(testing_support::corpusPage(page), draft.ingredients,
                                   testing_support::stepTexts(draft));
        // bySource[page.source] creates the source's tally the first time that source is seen.
        // Each page is then added both to that tally and to the overall total.
        for (RecipeTally* tally : {&bySource[page.source], &total}) {
            ++tally->pages;
            // A title counts as right only when it equals the key's title exactly. The bool adds 0
            // or 1.
            tally->titles += draft.title == page.key.title;
            tally->completeDrafts += draft.isComplete();
            tally->score += score;
        }
        if (showEachPage())
            std::printf("  %-50s title %s  ingredients %zu/%zu (+%zu)  steps %zu/%zu (+%zu)\n",
                        (page.source + "/" + page.name).c_str(),
                        draft.title == page.key.title ? "right" : "wrong", score.matchedIngredients,
                        score.expectedIngredients, score.extraIngredients, score.matchedSteps,
                        score.expectedSteps, score.extraSteps);
    }
    for (const auto& [source, tally] : bySource)
        printRecipeRow(source, tally);
    printRecipeRow("all", total);
    std::printf("\n");
}

// An Offender is a page without a recipe whose draft still gained ingredient lines or steps, kept
// so the worst ones can be listed.
struct Offender {
    const RealPage* page;
    std::size_t ingredients;
    std::size_t steps;
};

void scoreOtherPages(const testing_support::RealPageCorpora& corpora, std::vector<Timed>& times) {
    std::printf("Pages without a recipe: the share whose draft gains an ingredient or a step "
                "(goal: at most 1%%)\n");
    std::printf("%-22s %5s  %-22s %8s %8s\n", "source", "pages", "gaining", "ingr", "steps");
    struct Tally {
        std::size_t pages = 0, gaining = 0, ingredients = 0, steps = 0;
    };
    std::map<std::string, Tally> bySource;
    Tally total;
    std::vector<Offender> offenders;
    for (const auto& page : corpora.otherPages) {
        const model::RecipeDraft draft = timedDraft(page, times);
        // A title alone does not count as gaining. Only an ingredient line or a step does.
        const bool gains = !draft.ingredients.empty() || !draft.steps.empty();
        for (Tally* tally : {&bySource[page.source], &total}) {
            ++tally->pages;
            tally->gaining += gains;
            tally->ingredients += draft.ingredients.size();
            tally->steps += draft.steps.size();
        }
        if (gains)
            offenders.push_back({&page, draft.ingredients.size(), draft.steps.size()});
        if (gains && showEachPage())
            std::printf("  %-60s %zu ingredient lines, %zu steps: %s\n",
                        (page.source + "/" + page.name).c_str(), draft.ingredients.size(),
                        draft.steps.size(), draft.title.c_str());
    }
    const auto row = [](const std::string& source, const Tally& tally) {
        std::printf("%-22s %5zu  %-22s %8zu %8zu\n", source.c_str(), tally.pages,
                    percent(tally.gaining, tally.pages).c_str(), tally.ingredients, tally.steps);
    };
    for (const auto& [source, tally] : bySource)
        row(source, tally);
    row("all", total);
    // Sorts in descending order by steps, then by ingredient lines. For example, 3 steps with 0
    // lines ranks above 2 steps with 40 lines.
    std::ranges::sort(offenders, [](const Offender& a, const Offender& b) {
        return std::tie(a.steps, a.ingredients) > std::tie(b.steps, b.ingredients);
    });
    if (!offenders.empty())
        std::printf("Worst (most steps):\n");
    // At most the first 15 offenders are printed.
    for (std::size_t i = 0; i < std::min<std::size_t>(offenders.size(), 15); ++i)
        std::printf("  %4zu steps %4zu ingredient lines  %s/%s\n", offenders[i].steps,
                    offenders[i].ingredients, offenders[i].page->source.c_str(),
                    offenders[i].page->name.c_str());
    std::printf("\n");
}

// Taken by value, so sorting here leaves the caller's vector in its original order.
void printTimes(std::vector<Timed> times) {
    if (times.empty())
        return;
    std::ranges::sort(times, {}, &Timed::milliseconds);
    // The share picks index floor(share × n), capped at n − 1. With 10 times, 0.5 picks index 5,
    // so the "median" is the upper of the two middle values rather than their mean; 0.9 picks
    // index 9, and 0.99 (9.9, floored) also picks index 9, the maximum.
    const auto at = [&](double share) {
        return times[std::min(times.size() - 1, static_cast<std::size_t>(share * times.size()))]
            .milliseconds;
    };
    double sum = 0;
    for (const auto& timed : times)
        sum += timed.milliseconds;
    std::printf("One parse per page, %zu pages: mean %.2f ms, median %.2f ms, 90%% %.2f ms, 99%% "
                "%.2f ms, max %.2f ms\nSlowest:\n",
                times.size(), sum / times.size(), at(0.5), at(0.9), at(0.99),
                times.back().milliseconds);
    // After the ascending sort, the slowest pages sit at the end, so up to five are read from the
    // back.
    for (std::size_t i = 0; i < std::min<std::size_t>(times.size(), 5); ++i) {
        const Timed& timed = times[times.size() - 1 - i];
        std::printf("  %8.2f ms %8zu bytes  %s/%s\n", timed.milliseconds, timed.page->html.size(),
                    timed.page->source.c_str(), timed.page->name.c_str());
    }
    std::printf("\n");
}

// Every page of one source parsed once per iteration; the counter is the time per page.
void parseSource(benchmark::State& state, const std::vector<const RealPage*>& pages) {
    // The page bytes are summed once, outside the timed loop. Multiplied by the iteration count,
    // they give the throughput.
    std::size_t bytes = 0;
    for (const RealPage* page : pages)
        bytes += page->html.size();
    for (auto _ : state)
        for (const RealPage* page : pages)
            benchmark::DoNotOptimize(draftOf(page->html));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    // kIsIterationInvariantRate turns the page count into pages per second over all iterations.
    // kInvert flips that rate into time per page.
    state.counters["per_page"] = benchmark::Counter(static_cast<double>(pages.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The benchmarks keep pointers into pages. This works because the corpora in main stay alive until
// RunSpecifiedBenchmarks has returned.
void registerSources(const std::string& kind, const std::vector<RealPage>& pages) {
    std::map<std::string, std::vector<const RealPage*>> bySource;
    for (const auto& page : pages)
        bySource[page.source].push_back(&page);
    for (const auto& [source, list] : bySource)
        benchmark::RegisterBenchmark(("Parse/" + kind + "/" + source).c_str(), parseSource, list)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = testing_support::realPageCorporaFolder();
    const auto corpora = testing_support::loadRealPageCorpora(folder);
    // With nothing loaded, the program exits with success, so a run on a machine without the
    // corpora does not fail.
    if (corpora.recipePages.empty() && corpora.otherPages.empty()) {
        std::printf("No real-page corpora in %s: skipped. scripts/fetch-page-corpora.sh makes "
                    "them (CUVO_PAGE_CORPORA=DIR reads them from DIR).\n",
                    folder.c_str());
        return 0;
    }
    std::printf("Real-page corpora in %s\n\n", folder.c_str());
    std::vector<Timed> times;
    // These one-shot reports run before any benchmark is registered. Their timings come from a
    // single parse per page, separate from the repeated runs that follow.
    scoreRecipePages(corpora, times);
    scoreOtherPages(corpora, times);
    printTimes(times);

    registerSources("recipe", corpora.recipePages);
    registerSources("other", corpora.otherPages);
    // Initialize reads the benchmark library's flags from argv. It runs after registration, so
    // flags such as a filter also apply to the per-source benchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
