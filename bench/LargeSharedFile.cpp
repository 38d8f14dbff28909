// Reading a large shared file for import: a file over the size bound is refused, and a file that
// only its name calls a PDF is passed to the reader, without reading either. The files are
// sparse, so the bench writes no gigabytes; the process's peak RSS shows that none was read.

#include "cuvo/import/ImportFile.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/UniqueFd.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace cuvo;
namespace fs = std::filesystem;

namespace {

// A sparse file of `size` bytes that starts with `start`, removed with the object.
class SparseFile {
public:
    SparseFile(const std::string& name, const std::string& start, std::uintmax_t size)
        : path_(fs::temp_directory_path() /
                ("cuvo-bench-" + std::to_string(::getpid()) + "-" + name)) {
        std::ofstream(path_, std::ios::binary) << start;
        fs::resize_file(path_, size);
    }
    ~SparseFile() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    SparseFile(const SparseFile&) = delete;
    SparseFile& operator=(const SparseFile&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

double peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

// Opens and reads the file as the sheet and cuvo-import do, each iteration.
void readShared(benchmark::State& state, const std::string& name, const std::string& start,
                std::uintmax_t size) {
    const SparseFile file(name, start, size);
    for (auto _ : state) {
        platform::UniqueFd descriptor(::open(file.path().c_str(), O_RDONLY | O_CLOEXEC));
        try {
            benchmark::DoNotOptimize(import::ImportFile::read(descriptor.get(), name));
        } catch (const model::RecipeImportError&) {
            // too large: the expected outcome for the files over the bound
        }
    }
    state.counters["peakRSS_MB"] = peakMegabytes();
}

BENCHMARK_CAPTURE(readShared, tooLarge300MB, "zeros.pdf", "", 300'000'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readShared, tooLarge2GB, "big.pdf", "%PDF-1.7\n", 2'000'000'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readShared, zerosCalledPDF150MB, "zeros.pdf", "", 150'000'000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
