// How long reading documents takes: a 12-page PDF with text (lines of every page, three page
// images), and text recognition of one scanned page of 1530 × 1980 pixels (a US Letter page
// drawn at 2.5 pixels per point).

#include "PictureTextReader.h"
#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/platform/PdfDocument.h"
#include "support/PdfWriter.h"

#include <benchmark/benchmark.h>

using namespace cuvo;

using namespace testing_support;

namespace {

std::vector<std::string> recipeLines(int page) {
    std::vector<std::string> lines{"Recipe " + std::to_string(page) + ": Lemon Drizzle Loaf",
                                   "Home Baking • By Ada Miller", "Ingredients"};
    for (int i = 1; i <= 14; ++i)
        lines.push_back("• " + std::to_string(i) + "½ cups of ingredient number " +
                        std::to_string(i));
    lines.push_back("Method");
    for (int i = 1; i <= 16; ++i)
        lines.push_back(std::to_string(i) +
                        ". Beat the butter and sugar until pale, then fold in the flour.");
    return lines;
}

std::string twelvePagePdf() {
    std::vector<PdfPageContent> pages;
    for (int page = 1; page <= 12; ++page)
        pages.push_back(textPage(recipeLines(page), 11));
    return pdfWith(pages);
}

// A page as a scanner or a PDF without text gives it: the recipe drawn at 2.5 pixels per point.
platform::Bitmap scannedPage() {
    auto document = platform::PdfDocument::open(pdfWith({textPage(recipeLines(1), 11)}));
    return *document->page(0)->rendered(2.5, 1530, 1980);
}

void BM_TwelvePageTextPdf(benchmark::State& state) {
    const std::string pdf = twelvePagePdf();
    for (auto _ : state) {
        auto result = document::DocumentTextReader::read(pdf, platform::UTType::pdf);
        benchmark::DoNotOptimize(result);
        if (result.pages.size() != 3 || result.lines.size() != 12 * recipeLines(1).size())
            state.SkipWithError("unexpected result");
    }
}
BENCHMARK(BM_TwelvePageTextPdf)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_RecognizeScannedPage(benchmark::State& state) {
    const platform::Bitmap page = scannedPage();
    document::PictureTextReader reader;
    for (auto _ : state) {
        auto lines = reader.read(page, 180).lines;
        benchmark::DoNotOptimize(lines);
        if (lines.size() != recipeLines(1).size())
            state.SkipWithError("unexpected number of lines");
    }
}
BENCHMARK(BM_RecognizeScannedPage)->Unit(benchmark::kMillisecond)->MinTime(5);

void BM_StartRecognizer(benchmark::State& state) {
    for (auto _ : state) {
        document::PictureTextReader reader;
        benchmark::DoNotOptimize(reader);
    }
}
BENCHMARK(BM_StartRecognizer)->Unit(benchmark::kMillisecond);

} // namespace
