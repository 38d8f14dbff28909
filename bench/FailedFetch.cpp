// Importing from addresses that give no recipe, with the product's time-outs: a refused
// connection and an unknown host fail with the download (goal: under 1 s, no browser); a site's
// titled error page fails as soon as the browser sees its status (goal: the browser's start-up
// and one navigation, well under the 15 s rendering deadline).

#include "cuvo/web/RecipeImporter.h"
#include "support/LoopbackServer.h"

#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace cuvo;

namespace {

void failToFetch(benchmark::State& state, const platform::Url& address) {
    for (auto _ : state) {
        try {
            web::RecipeImporter::fetchDraft(address);
            state.SkipWithError("a draft came from an address that gives none");
        } catch (const std::exception& error) {
            benchmark::DoNotOptimize(error.what());
        }
    }
}

void refusedConnection(benchmark::State& state) {
    failToFetch(state, *platform::Url::parse("http://127.0.0.1:" +
                                             std::to_string(testing_support::closedPort()) + "/"));
}

void unknownHost(benchmark::State& state) {
    failToFetch(state, *platform::Url::parse("http://recipe.invalid/soup"));
}

void titledErrorPage(benchmark::State& state) {
    testing_support::LoopbackServer server;
    server.on("/missing.html",
              testing_support::HttpReply::html("<title>Error response</title>Not here", 404));
    failToFetch(state, server.address("/missing.html"));
}

BENCHMARK(refusedConnection)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(unknownHost)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(titledErrorPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace
