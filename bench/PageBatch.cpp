// `cuvo-import page` over 1,000 saved pages in one run, and one page in one run from start to
// exit; both started through Process as a caller starts them. The pages are the example pages,
// each copy with its own title, amounts and address. Counters: per_page (wall time per page),
// cpu_per_page (the program's user and system time per page) and peak_rss_MB (the largest
// resident size of the programs run so far), from the kernel's accounts of reaped children.
// The parsing alone, inside this process, is measured beside them.

#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Process.h"
#include "cuvo/platform/UniqueFd.h"
#include "cuvo/web/RecipeImporter.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace cuvo;

namespace {

constexpr int pageCount = 1000;
constexpr auto programDeadline = std::chrono::minutes(2);

std::string readExample(const std::string& name) {
    std::ifstream file(testing_support::fixturePath("../../examples/" + name), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The saved pages, and a list of their paths one a line.
struct SavedPages {
    testing_support::TemporaryFolder folder{"cuvo-bench-pages"};
    std::vector<std::string> paths;
    std::string listPath;
    std::vector<std::string> html;

    SavedPages() {
        const std::string examples[] = {readExample("lemon-tart.html"), readExample("recipe.html")};
        std::string list;
        for (int i = 0; i < pageCount; ++i) {
            std::string page = examples[i % 2];
            const std::string n = std::to_string(i);
            replaceAll(page, "Lemon Tart", "Lemon Tart No. " + n);
            replaceAll(page, "Tomato Basil Pasta", "Tomato Basil Pasta No. " + n);
            replaceAll(page, "200 g", std::to_string(150 + i % 100) + " g");
            replaceAll(page, "https://example.org/recipes/",
                       "https://example.org/recipes/" + n + "/");
            replaceAll(page, "<head>",
                       "<head><link rel=\"canonical\" href=\"https://example.org/saved/" + n +
                           "\">");
            const std::string path = (folder / ("page-" + n + ".html")).string();
            std::ofstream(path, std::ios::binary) << page;
            paths.push_back(path);
            html.push_back(std::move(page));
            list += path + "\n";
        }
        listPath = (folder / "pages.txt").string();
        std::ofstream(listPath, std::ios::binary) << list;
    }
};

const SavedPages& savedPages() {
    static const SavedPages pages;
    return pages;
}

struct ChildUsage {
    double cpuSeconds = 0;
    double peakMegabytes = 0;
};

ChildUsage childUsage() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), double(usage.ru_maxrss) / 1024};
}

// Runs cuvo-import with `arguments`, standard input from `inputPath`, output to /dev/null.
bool runCuvoImport(const std::vector<std::string>& arguments, const std::string& inputPath) {
    platform::UniqueFd input(::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC));
    platform::UniqueFd output(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    platform::Process::Options options;
    options.arguments = {(testing_support::binaryDir() / "apps" / "cuvo-import").string()};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.descriptors = {{0, input.get()}, {1, output.get()}};
    platform::Process program(options);
    const auto exit = program.waitUntil(platform::Process::Clock::now() + programDeadline);
    return exit && exit->code == 0;
}

void setCounters(benchmark::State& state, const ChildUsage& before, int pagesPerRun) {
    const ChildUsage after = childUsage();
    const double pages = double(state.iterations()) * pagesPerRun;
    state.counters["per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_per_page"] = (after.cpuSeconds - before.cpuSeconds) / pages;
    state.counters["peak_rss_MB"] = after.peakMegabytes;
}

// 1,000 pages named on standard input, their addresses taken from the pages.
void pagesInOneRun(benchmark::State& state) {
    const SavedPages& pages = savedPages();
    const ChildUsage before = childUsage();
    for (auto _ : state)
        if (!runCuvoImport({"page", "-"}, pages.listPath))
            state.SkipWithError("cuvo-import failed");
    setCounters(state, before, pageCount);
}
BENCHMARK(pagesInOneRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One page, from start to exit.
void onePageRun(benchmark::State& state) {
    const SavedPages& pages = savedPages();
    const ChildUsage before = childUsage();
    for (auto _ : state)
        if (!runCuvoImport({"page", pages.paths.front(), "--url", "https://example.org/"},
                           "/dev/null"))
            state.SkipWithError("cuvo-import failed");
    setCounters(state, before, 1);
}
BENCHMARK(onePageRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's start and exit alone.
void versionRun(benchmark::State& state) {
    const ChildUsage before = childUsage();
    for (auto _ : state)
        if (!runCuvoImport({"--version"}, "/dev/null"))
            state.SkipWithError("cuvo-import failed");
    setCounters(state, before, 1);
}
BENCHMARK(versionRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the run does for each page, inside this process on one thread: parse and write the JSON.
void parsePages(benchmark::State& state) {
    const SavedPages& pages = savedPages();
    const auto address = *platform::Url::parse("https://example.org/saved");
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model::RecipeJSON::write(
            web::RecipeImporter::parse(pages.html[i++ % pages.html.size()], address)));
    }
}
BENCHMARK(parsePages)->Unit(benchmark::kMicrosecond);

} // namespace
