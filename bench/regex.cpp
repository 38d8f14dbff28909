// Regular expressions over a large page: searching with and without a match, and collecting all
// matches, as the page parsers do.

#include "cuvo/platform/Regex.h"

#include "cuvo/platform/Text.h"

#include <benchmark/benchmark.h>

using namespace cuvo;

namespace {

// About 500 KB of markup with some non-ASCII text, one JSON-LD block near the end.
const std::string& page() {
    // The static lambda builds the page once, shared by every benchmark in this namespace.
    static const std::string text = [] {
        std::string html = "<html><head><title>Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                           "e</title>";
        for (int i = 0; i < 40; ++i)
            html += "<meta property=\"og:tag" + std::to_string(i) + "\" content=\"value " +
                    std::to_string(i) + " \xE2\x80\x93 caf\xC3\xA9\">";
        html += "</head><body>";
        // Rows are appended until the page reaches at least 500,000 bytes. This puts the single
        // JSON-LD block at the very end.
        while (html.size() < 500'000)
            html += "<div class=\"row\"><p>Whisk the eggs with sugar \xE2\x80\x94 about 3 "
                    "minutes \xC2\xB7 then fold in the cream.</p><script>var x = {a: 1};"
                    "</script></div>\n";
        html +=
            "<script type=\"application/ld+json\">{\"@type\":\"Recipe\"}</script></body></html>";
        return html;
    }();
    return text;
}

void BM_FindNearEnd(benchmark::State& state) {
    // `(?is)` ignores case and lets `.` cross the newline after each row. The lazy `(.*?)` stops
    // at the first closing tag. Each row's plain `<script>` starts a candidate match that fails at
    // its `>`, so the search must pass every row before it finds the block.
    const platform::Regex regex("(?is)<script[^>]*application/ld\\+json[^>]*>(.*?)</script>");
    for (auto _ : state)
        benchmark::DoNotOptimize(regex.firstMatch(page()));
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_FindNearEnd)->Unit(benchmark::kMillisecond);

void BM_NoMatch(benchmark::State& state) {
    // The page holds no `<link>` tag, so the search scans the whole page and finds nothing.
    const platform::Regex regex("(?i)<link[^>]+rel=\"canonical\"");
    for (auto _ : state)
        benchmark::DoNotOptimize(regex.isFound(page()));
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_NoMatch)->Unit(benchmark::kMillisecond);

void BM_AllMetaTags(benchmark::State& state) {
    // `\s` requires whitespace right after "meta". The page's 40 og tags in the head are its only
    // meta tags.
    const platform::Regex regex("(?i)<meta\\s[^>]*>");
    for (auto _ : state)
        benchmark::DoNotOptimize(regex.allMatches(page()));
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_AllMetaTags)->Unit(benchmark::kMillisecond);

void BM_SmallTexts(benchmark::State& state) {
    // Measures the cost per call on a short ingredient line. `^` anchors the match at the start,
    // and `\b` keeps the unit from matching the start of a longer word. On "250 g flour, sifted"
    // the group captures "250".
    const platform::Regex regex("^(\\d+)\\s*(?:g|kg|ml|l)\\b");
    for (auto _ : state)
        benchmark::DoNotOptimize(regex.firstMatch("250 g flour, sifted"));
}
BENCHMARK(BM_SmallTexts);

// The page's multi-byte non-ASCII sequences make the character count differ from the byte count.
void BM_CharacterCount(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Text::characterCount(page()));
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_CharacterCount)->Unit(benchmark::kMillisecond);

} // namespace

// Measures the cost per call on one short line that holds non-ASCII bytes.
void BM_CharacterCountShortLine(benchmark::State& state) {
    const std::string line = "2 cups cr\xC3\xA8me fra\xC3\xAE"
                             "che, chilled";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Text::characterCount(line));
}
BENCHMARK(BM_CharacterCountShortLine);

// The line is the same as above but in mixed case, so `lowercased` has both ASCII and non-ASCII
// letters to handle.
void BM_LowercasedShortLine(benchmark::State& state) {
    const std::string line = "2 Cups Cr\xC3\xA8me Fra\xC3\xAE"
                             "che, Chilled";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Text::lowercased(line));
}
BENCHMARK(BM_LowercasedShortLine);
