// HTMLText::decodeEntities and clean on the texts that recipe parsing hands them: most carry no
// "&" and must cost no regex work; some carry a few references.

#include "HTMLText.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace cuvo;

namespace {

const std::string plainText = "Heat the oil in a large pan over a medium heat, add the onions and "
                              "cook for 8-10 minutes until soft and golden.";
const std::string referencedText = "Heat to 180&deg;C &ndash; don&#8217;t let it catch &amp; "
                                   "stir&nbsp;well &frac12; way through&hellip;";

void BM_DecodeWithoutAmpersand(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(web::HTMLText::decodeEntities(plainText));
}
BENCHMARK(BM_DecodeWithoutAmpersand);

void BM_DecodeWithReferences(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(web::HTMLText::decodeEntities(referencedText));
}
BENCHMARK(BM_DecodeWithReferences);

void BM_DecodeLongText(benchmark::State& state) {
    std::string text;
    while (text.size() < 100'000)
        text += referencedText + " ";
    for (auto _ : state)
        benchmark::DoNotOptimize(web::HTMLText::decodeEntities(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeLongText)->Unit(benchmark::kMicrosecond);

void BM_CleanPlainText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(web::HTMLText::clean(plainText));
}
BENCHMARK(BM_CleanPlainText);

void BM_CleanMarkup(benchmark::State& state) {
    const std::string markup =
        "<p>" + referencedText + "</p><ul><li>One</li><li>Two\t\tthree</li></ul>";
    for (auto _ : state)
        benchmark::DoNotOptimize(web::HTMLText::clean(markup));
}
BENCHMARK(BM_CleanMarkup);

} // namespace
