// Importing a complete static recipe page by its address from a loopback server: one download,
// one parse, and its photo of about 1 MB downloaded, decoded at 1600 pixels and re-encoded
// (goal: under 50 ms median). No browser is involved: the download gives a complete recipe.
// The CPU column counts the whole process (the server and the image decoder run on threads of
// their own): on a busy machine it is the better guide to the time on an idle one.

#include "cuvo/web/RecipeImporter.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"

#include <benchmark/benchmark.h>

using namespace cuvo;

namespace {

const char* const page = R"(<html><head><title>Soup | Site</title>
<script type="application/ld+json">{"@context":"https://schema.org","@type":"Recipe",
"name":"Soup","image":"/photo.jpg","author":{"@type":"Person","name":"A. Cook"},
"recipeYield":"4","prepTime":"PT10M","cookTime":"PT30M",
"recipeIngredient":["1 onion","2 carrots","1 litre stock","salt"],
"recipeInstructions":[{"@type":"HowToStep","text":"Chop."},{"@type":"HowToStep","text":"Simmer."}]}
</script></head><body><h1>Soup</h1></body></html>)";

void fetchCompleteStaticPage(benchmark::State& state) {
    using namespace testing_support;
    const std::string photo = jpegFile(photoBitmap(2000, 1500));
    LoopbackServer server;
    server.on("/soup", HttpReply::html(page));
    server.on("/photo.jpg", HttpReply::bytes(photo, "image/jpeg"));
    const platform::Url address = server.address("/soup");
    for (auto _ : state) {
        model::RecipeDraft draft = web::RecipeImporter::fetchDraft(address);
        if (!draft.isComplete() || !draft.imageData)
            state.SkipWithError("no complete draft with its photo");
        benchmark::DoNotOptimize(draft);
    }
    state.counters["photo_MB"] = photo.size() / 1e6;
}
BENCHMARK(fetchCompleteStaticPage)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace
