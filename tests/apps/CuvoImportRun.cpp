#include "CuvoImportRun.h"

#include "cuvo/platform/Process.h"
#include "cuvo/platform/UniqueFd.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pty.h>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

// Longer than any subcommand takes; a program still running then is ended.
constexpr std::chrono::minutes programDeadline{4};

CuvoImportOutcome runCuvoImport(const std::vector<std::string>& arguments,
                                const CuvoImportRun& how) {
    const fs::path files =
        fs::temp_directory_path() / ("cuvo-import-run-" + std::to_string(::getpid()));
    const fs::path in = fs::path(files).replace_extension(".in");
    const fs::path out = fs::path(files).replace_extension(".out");
    const fs::path err = fs::path(files).replace_extension(".err");
    std::ofstream(in, std::ios::binary) << how.input;

    constexpr int writeFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    cuvo::platform::UniqueFd input(::open(in.c_str(), O_RDONLY | O_CLOEXEC));
    cuvo::platform::UniqueFd output(::open(out.c_str(), writeFlags, 0600));
    cuvo::platform::UniqueFd terminal; // our side of the pseudo-terminal
    cuvo::platform::UniqueFd errors;   // the program's standard error
    if (how.onTerminal) {
        int ours = -1, theirs = -1;
        if (::openpty(&ours, &theirs, nullptr, nullptr, nullptr) != 0)
            return {};
        terminal.reset(ours);
        errors.reset(theirs);
    } else {
        errors.reset(::open(err.c_str(), writeFlags, 0600));
    }

    cuvo::platform::Process::Options options;
    options.arguments = {(binaryDir() / "apps" / "cuvo-import").string()};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.descriptors = {{0, input.get()}, {1, output.get()}, {2, errors.get()}};
    options.environment = how.environment;
    CuvoImportOutcome outcome;
    std::optional<cuvo::platform::Process> program;
    try {
        program.emplace(options);
    } catch (const std::exception&) {
        return outcome;
    }
    errors.reset(); // the terminal reads end of file once the program has closed its side

    if (terminal) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(terminal.get(), buffer, sizeof buffer);
            if (n > 0)
                outcome.err.append(buffer, static_cast<std::size_t>(n));
            else if (!(n < 0 && errno == EINTR))
                break; // EIO once the program has closed its side
        }
    }
    const auto exit = program->waitUntil(cuvo::platform::Process::Clock::now() + programDeadline);
    outcome.status = exit && exit->code ? *exit->code : -1;
    outcome.out = readFile(out);
    if (!how.onTerminal)
        outcome.err = readFile(err);
    for (const fs::path& file : {in, out, err})
        fs::remove(file);
    return outcome;
}

} // namespace testing_support
