// Photo regions and the dish photo on a 1530 × 1980 page (a page rendered at 180 dpi): a photo
// among lines of text, each line with its text box.

#include "cuvo/document/PhotoRegions.h"

#include "cuvo/document/DishPhotoFinder.h"
#include "document/PageDrawing.h"

#include <benchmark/benchmark.h>

using namespace cuvo;

namespace {

struct Page {
    platform::Bitmap image;
    std::vector<platform::Rect> boxes;
};

const Page& page() {
    static const Page page = [] {
        using namespace page_drawing;
        Page p{paper(1530, 1980), {}};
        for (int y = 120; y < 600; y += 48) {
            textLine(p.image, 140, y, 1250, 22);
            p.boxes.push_back(normalised(p.image, 140, y, 1250, 22));
        }
        texture(p.image, 240, 660, 1050, 700, {170, 100, 50}, 6);
        for (int y = 1420; y < 1880; y += 48) {
            textLine(p.image, 140, y, 1250, 22);
            p.boxes.push_back(normalised(p.image, 140, y, 1250, 22));
        }
        return p;
    }();
    return page;
}

void photoRegions(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(document::PhotoRegions::photoRegions(page().image, page().boxes));
}
BENCHMARK(photoRegions)->Unit(benchmark::kMillisecond);

// With the default classifier, which fails: the first candidate is cropped and encoded.
void dishPhoto(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(document::DishPhotoFinder::dishPhoto(page().image, page().boxes));
}
BENCHMARK(dishPhoto)->Unit(benchmark::kMillisecond);

} // namespace
