// The rendered path: a page whose JSON-LD recipe a script adds half a second after load (goal:
// the whole call under 2.5 s). The loader polls every half second once the page is idle, so the
// return comes near one second after loading starts; Chromium's start-up (and its end, which
// every call also pays) is measured apart.

#include "cuvo/platform/ChromiumBrowser.h"
#include "cuvo/web/RecipeImporter.h"
#include "cuvo/web/WebPageLoader.h"
#include "support/LoopbackServer.h"

#include <benchmark/benchmark.h>

using namespace cuvo;

namespace {

const char* const scriptedPage = R"(<html><head><title>Stew</title></head><body><script>
addEventListener('load', () => setTimeout(() => {
  const block = document.createElement('script');
  block.type = 'application/ld+json';
  block.textContent = JSON.stringify({"@type": "Recipe", "name": "Stew",
    "recipeIngredient": ["1 onion", "500 g beef"], "recipeInstructions": "Braise."});
  document.head.appendChild(block);
}, 500));
</script></body></html>)";

// Starting a private browser with its page, and ending its whole process group.
void chromiumStartAndEnd(benchmark::State& state) {
    for (auto _ : state) {
        platform::ChromiumBrowser browser;
        benchmark::DoNotOptimize(browser.processGroup());
    }
}

// WebPageLoader alone: start, load, poll until the block appears, end.
void renderScriptBuiltPage(benchmark::State& state) {
    testing_support::LoopbackServer server;
    server.on("/stew", testing_support::HttpReply::html(scriptedPage));
    for (auto _ : state) {
        auto page = web::WebPageLoader::html(server.address("/stew"), std::chrono::seconds(15));
        if (page.html.find("application/ld+json") == std::string::npos)
            state.SkipWithError("the rendered page holds no JSON-LD");
        benchmark::DoNotOptimize(page);
    }
}

// The importer's whole call: the download gives only a title, so the page is rendered.
void fetchScriptBuiltPage(benchmark::State& state) {
    testing_support::LoopbackServer server;
    server.on("/stew", testing_support::HttpReply::html(scriptedPage));
    for (auto _ : state) {
        model::RecipeDraft draft = web::RecipeImporter::fetchDraft(server.address("/stew"));
        if (!draft.isComplete())
            state.SkipWithError("the rendered draft is not complete");
        benchmark::DoNotOptimize(draft);
    }
}

#define SLOW_BENCHMARK(function)                                                                   \
    BENCHMARK(function)                                                                            \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(1)                                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true)                                                               \
        ->UseRealTime()

SLOW_BENCHMARK(chromiumStartAndEnd);
SLOW_BENCHMARK(renderScriptBuiltPage);
SLOW_BENCHMARK(fetchScriptBuiltPage);

} // namespace
