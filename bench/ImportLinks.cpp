// The handoff link of a draft read from a file, carrying a 2 MB photo that must be shrunk to
// 900 pixels and re-encoded (goal: under 60 ms).

#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/ImportLink.h"
#include "support/ImageFixtures.h"

#include <benchmark/benchmark.h>

using namespace cuvo;

namespace {

void draftLinkWithLargePhoto(benchmark::State& state) {
    using namespace testing_support;
    model::RecipeDraft draft;
    draft.title = "Brown bread";
    draft.ingredients = {"500 g wholemeal flour", "7 g dried yeast", "1 tsp salt",
                         "350 ml warm water"};
    draft.steps = {model::RecipeStep(std::nullopt, {"Mix everything.", "Knead for ten minutes."}),
                   model::RecipeStep(std::string("Baking"), {"Bake for 35 minutes at 220 °C."})};
    draft.imageData = jpegFile(photoBitmap(3000, 2000));
    for (auto _ : state) {
        auto link = model::ImportLink::url(draft, document::ImageProcessing::reencodedJpeg);
        if (!link)
            state.SkipWithError("no link");
        benchmark::DoNotOptimize(link);
    }
    state.counters["photo_MB"] = draft.imageData->size() / 1e6;
}
BENCHMARK(draftLinkWithLargePhoto)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->MeasureProcessCPUTime();

} // namespace
