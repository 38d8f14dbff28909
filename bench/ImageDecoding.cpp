// Decoding a 6000 × 4000 camera JPEG for a recipe photo, longer side capped at 1600 pixels
// (goal: under 60 ms). The decoder shrinks while loading instead of decoding at full size.
// The CPU column counts the whole process (the decoder works on threads of its own): on a busy
// machine it is the better guide to the time on an idle one.

#include "cuvo/document/ImageProcessing.h"
#include "support/ImageFixtures.h"

#include <benchmark/benchmark.h>

using namespace cuvo;

namespace {

void decodeLargeJPEG(benchmark::State& state) {
    const std::string jpeg = testing_support::jpegFile(testing_support::photoBitmap(6000, 4000));
    for (auto _ : state) {
        auto image = document::ImageProcessing::image(jpeg, 1600);
        if (!image || image->width != 1600)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(image);
    }
    state.counters["file_MB"] = jpeg.size() / 1e6;
}
BENCHMARK(decodeLargeJPEG)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();

} // namespace
