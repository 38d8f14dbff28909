// Reading JSON as large JSON-LD blocks come: a recipe with thousands of reviews, about 1 MB.

#include "cuvo/platform/Json.h"

#include <benchmark/benchmark.h>

using namespace cuvo;

namespace {

const std::string& document() {
    // The static lambda builds the text once. Both calls to `document()` in the benchmark then
    // return the same string.
    static const std::string text = [] {
        std::string json =
            R"({"@context":"https://schema.org","@type":"Recipe","name":"Cr\u00e8me",)"
            R"("recipeIngredient":["2 eggs","100 g sugar"],"review":[)";
        // The size check runs before each review, so the reviews stop just past 1,000,000 bytes,
        // before "]}" closes them. Only the first review, with i == 0, has no leading comma.
        for (int i = 0; json.size() < 1'000'000; ++i) {
            if (i)
                json += ',';
            json += R"({"@type":"Review","author":{"@type":"Person","name":"Reader )" +
                    std::to_string(i) +
                    R"("},"reviewRating":{"ratingValue":4.5,"bestRating":5},"reviewBody":)"
                    R"("Lovely \u2014 would make again.\nThanks!"})";
        }
        json += "]}";
        return json;
    }();
    return text;
}

void BM_ParseLargeDocument(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Json::parse(document()));
    // Counting bytes per iteration makes the report show throughput in bytes per second.
    state.SetBytesProcessed(state.iterations() * document().size());
}
BENCHMARK(BM_ParseLargeDocument)->Unit(benchmark::kMillisecond);

void BM_RefuseDeepNesting(benchmark::State& state) {
    // One million opening brackets followed by one million closing ones make a 2,000,000-byte
    // input nested a million levels deep. It is reported in microseconds.
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Json::parse(deep));
}
BENCHMARK(BM_RefuseDeepNesting)->Unit(benchmark::kMicrosecond);

} // namespace
