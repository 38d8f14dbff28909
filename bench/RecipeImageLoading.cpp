// Loading a recipe photo of about 1 MB from a loopback server: download, decode at 1600 pixels,
// re-encode as JPEG (goal: under 40 ms).

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/web/RecipeImageLoader.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"

#include <benchmark/benchmark.h>

using namespace cuvo;

namespace {

void loadPhoto(benchmark::State& state) {
    using namespace testing_support;
    const std::string photo = jpegFile(photoBitmap(2000, 1500));
    LoopbackServer server;
    server.on("/photo.jpg", HttpReply::bytes(photo, "image/jpeg"));
    model::RecipeDraft draft;
    draft.sourceURL = server.address("/recipe");
    draft.imageURL = server.address("/photo.jpg");
    for (auto _ : state) {
        model::RecipeDraft copy = draft;
        web::RecipeImageLoader::loadImage(copy);
        if (!copy.imageData || copy.imageData->rfind("\xFF\xD8", 0) != 0)
            state.SkipWithError("no photo");
        benchmark::DoNotOptimize(copy);
    }
    state.counters["photo_MB"] = photo.size() / 1e6;
}
BENCHMARK(loadPhoto)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();

} // namespace
