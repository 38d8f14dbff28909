// `cuvo-import` end to end, the program started as a caller starts it: `file` on the example
// two-page recipe PDF with its dish photo (reads the PDF, structures it, finds the photo and
// prints the draft), and `page` on the example page.

#include "cuvo/structuring/DocumentRecipeImporter.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace cuvo;

namespace {

const std::filesystem::path examplePDF = testing_support::fixturePath("../../examples/recipe.pdf");

void cuvoImportFile(benchmark::State& state) {
    std::string command = (testing_support::binaryDir() / "apps/cuvo-import").string() + " file '" +
                          examplePDF.string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cuvo-import failed");
}
BENCHMARK(cuvoImportFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same import inside the process, without the program's start.
void draftFromPDF(benchmark::State& state) {
    std::ifstream file(examplePDF, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string data = bytes.str();
    structuring::DocumentRecipeImporter::Options options;
    options.languageModel = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            structuring::DocumentRecipeImporter::draft(data, platform::UTType::pdf, options));
}
BENCHMARK(draftFromPDF)->Unit(benchmark::kMillisecond);

// `cuvo-import page` on the example page: nearly all of it is the program's start, which a run
// that reads no picture should not spend on loading the text recognition engine.
void cuvoImportPageStartUp(benchmark::State& state) {
    const std::string command = (testing_support::binaryDir() / "apps/cuvo-import").string() +
                                " page --url https://example.org/lemon-tart '" +
                                examplePDF.parent_path().string() + "/lemon-tart.html' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cuvo-import failed");
}
BENCHMARK(cuvoImportPageStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
