// HtmlDocument::parse on hostile pages of 1 MB beside an ordinary page of the same size: nesting
// that would cost the parser quadratic time, formatting elements over long text, a tag with
// a flood of attributes, unclosed markup. Each is read within its bounds, in time of the order of
// the ordinary page's (goal: no shape over ten times it).

#include "cuvo/platform/HtmlDocument.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace cuvo;

namespace {

constexpr std::size_t pageBytes = 1024 * 1024;

std::string repeated(const std::string& unit, const std::string& start = "") {
    std::string page = start;
    while (page.size() < pageBytes)
        page += unit;
    return page;
}

std::string attributeFlood() {
    std::string page = "<p>before</p><div";
    for (int i = 0; page.size() < pageBytes; ++i)
        page += " a" + std::to_string(i) + "=1";
    return page + ">";
}

void parse(benchmark::State& state, const std::string& page) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::HtmlDocument::parse(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

BENCHMARK_CAPTURE(
    parse, ordinary,
    repeated("<div class=\"card\"><h3>Cr&egrave;me br&ucirc;l&eacute;e</h3><p>Whisk "
             "the <b>eggs</b> with sugar &mdash; then fold in the cream.</p></div>\n"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, nestedBlocks, repeated("<div>"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, nestedInline, repeated("<span>"))->Unit(benchmark::kMillisecond);
std::string formattingOverText() {
    std::string page;
    for (int i = 0; i < 10'000; ++i)
        page += "<b>";
    return repeated("x", page);
}
BENCHMARK_CAPTURE(parse, formattingOverText, formattingOverText())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, attributeFlood, attributeFlood())->Unit(benchmark::kMillisecond);

// The same attacks kept just within the bounds, where the parser does all of their work.
std::string times(const std::string& unit, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}
const std::size_t justWithin = platform::HtmlDocument::maximumDepth - 8;
BENCHMARK_CAPTURE(parse, nestedToTheBound,
                  repeated(times("<div>", justWithin) + "x" + times("</div>", justWithin)))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, formattingToTheBound,
                  repeated("x", times("<div>", justWithin / 2) + times("<b>", justWithin / 2)))
    ->Unit(benchmark::kMillisecond);
std::string attributesToTheBound() {
    std::string tag = "<i";
    for (std::size_t i = 0; i < platform::HtmlDocument::maximumAttributes - 8; ++i)
        tag += " a" + std::to_string(i);
    return repeated(tag + "></i>");
}
BENCHMARK_CAPTURE(parse, attributesToTheBound, attributesToTheBound())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, unclosedTags, repeated("<a b='"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, openComments, repeated("<!--"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, misnestedFormatting, repeated("<b><p><i></b></p>"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, tableSoup, repeated("<table><tr><td><div><table>"))
    ->Unit(benchmark::kMillisecond);

} // namespace
