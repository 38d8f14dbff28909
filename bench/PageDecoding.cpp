// PageEncoding::textOf on pages of 1 MB, 4 MB and 32 MB (the largest a download takes), in the
// shapes that cost most: UTF-8 that names no encoding (read whole to tell it is UTF-8), Latin-1
// that names none and shows it only at its end, a page that says UTF-8 and holds no UTF-8 at all
// (every byte a replacement character, three times the bytes out), Shift_JIS and UTF-16 through
// ICU's converters. The time is linear in the bytes (goal: in every shape, the same bytes per
// second at 4 MB as at 1 MB, within a quarter). At 32 MB the allocator takes the memory fresh
// from the system for each run, which adds a cost of its own per byte.

#include "cuvo/platform/PageEncoding.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

using namespace cuvo;

namespace {

std::string repeated(const std::string& start, const std::string& unit, std::size_t size,
                     const std::string& end = "") {
    std::string page = start;
    while (page.size() + unit.size() + end.size() <= size)
        page += unit;
    return page + end;
}

void decode(benchmark::State& state, const std::string& start, const std::string& unit,
            const std::string& end, const std::string& contentType) {
    const std::string page =
        repeated(start, unit, static_cast<std::size_t>(state.range(0)) * 1024 * 1024, end);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::PageEncoding::textOf(page, contentType));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

const std::string card = "<div class=\"card\"><h3>Crème brûlée</h3><p>Whisk the eggs.</p></div>\n";

} // namespace

BENCHMARK_CAPTURE(decode, utf8Undeclared, "<html>", card, "", "")
    ->Arg(1)
    ->Arg(4)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, latin1UndeclaredToItsEnd, "<html>", "<p>Whisk the eggs.</p>\n",
                  "<p>Cr\xE8me</p>", "")
    ->Arg(1)
    ->Arg(4)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, utf8DeclaredAllInvalid, "<meta charset=utf-8>", "\xFF", "", "")
    ->Arg(1)
    ->Arg(4)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, shiftJis, "<html>", "<p>\x8E\xF5\x8E\x69 \xFF</p>\n", "",
                  "text/html; charset=Shift_JIS")
    ->Arg(1)
    ->Arg(4)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, utf16WithLoneSurrogates, "\xFF\xFE",
                  std::string("<\0p\0>\0\x00\xD8 \0", 10), "", "")
    ->Arg(1)
    ->Arg(4)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);
