#include "support/ProgramRun.h"

#include "cuvo/platform/Process.h"
#include "cuvo/platform/UniqueFd.h"
#include "support/TestSupport.h"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;
using cuvo::platform::Process;

ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::optional<std::vector<std::string>>& environment,
                      std::chrono::seconds limit) {
    static std::atomic<int> counter = 0;
    const fs::path files =
        fs::temp_directory_path() /
        ("cuvo-program-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    const fs::path out = fs::path(files).replace_extension(".out");
    const fs::path err = fs::path(files).replace_extension(".err");
    constexpr int writeFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    ProgramRun run;
    {
        cuvo::platform::UniqueFd output(::open(out.c_str(), writeFlags, 0600));
        cuvo::platform::UniqueFd errors(::open(err.c_str(), writeFlags, 0600));
        Process::Options options;
        options.arguments = arguments;
        options.environment = environment;
        options.descriptors = {{1, output.get()}, {2, errors.get()}};
        const auto start = Process::Clock::now();
        try {
            Process program(options);
            const auto exit = program.waitUntil(start + limit);
            if (exit)
                run.status = exit->code;
            else
                program.end();
        } catch (const std::exception& error) {
            run.errors = error.what();
            return run;
        }
        run.elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Process::Clock::now() - start);
    }
    run.output = readFile(out);
    run.errors = readFile(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

} // namespace testing_support
