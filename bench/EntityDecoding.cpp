// Character references decoded through the page's parser, on the texts that recipe parsing hands
// it: HtmlDocument::decodeReferences (most texts carry no "&" and must cost no parser work; some
// carry a few references), and PageText::fragmentText on JSON-LD texts with and without markup.

#include "PageText.h"
#include "cuvo/platform/HtmlDocument.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace cuvo;

namespace {

const std::string plainText = "Heat the oil in a large pan over a medium heat, add the onions and "
                              "cook for 8-10 minutes until soft and golden.";
const std::string referencedText = "Heat to 180&deg;C &ndash; don&#8217;t let it catch &amp; "
                                   "stir&nbsp;well &frac12; way through&hellip; cr&egrave;me "
                                   "br&ucirc;l&eacute;e &rarr; &euro;";

void BM_DecodeWithoutAmpersand(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::HtmlDocument::decodeReferences(plainText));
}
BENCHMARK(BM_DecodeWithoutAmpersand);

void BM_DecodeWithReferences(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::HtmlDocument::decodeReferences(referencedText));
}
BENCHMARK(BM_DecodeWithReferences);

void BM_DecodeLongText(benchmark::State& state) {
    std::string text;
    while (text.size() < 100'000)
        text += referencedText + " ";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::HtmlDocument::decodeReferences(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeLongText)->Unit(benchmark::kMicrosecond);

void BM_FragmentPlainText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(web::PageText::fragmentText(plainText));
}
BENCHMARK(BM_FragmentPlainText);

void BM_FragmentMarkup(benchmark::State& state) {
    const std::string markup =
        "<p>" + referencedText + "</p><ul><li>One</li><li>Two\t\tthree</li></ul>";
    for (auto _ : state)
        benchmark::DoNotOptimize(web::PageText::fragmentText(markup));
}
BENCHMARK(BM_FragmentMarkup);

} // namespace
