/*
 * Runs a program as a child process. Its standard input comes from a temporary file holding
 * `input`, and its output and errors go to two more temporary files. It waits at most `limit`, and
 * the collected status, output, errors and time come back in a ProgramRun. environmentWith builds
 * an environment list for such a run from this process's environment with some names changed or
 * removed.
 */
#include "support/ProgramRun.h"

#include "cuvo/platform/Process.h"
#include "cuvo/platform/UniqueFd.h"
#include "support/TestSupport.h"

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;
using cuvo::platform::Process;

ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::optional<std::vector<std::string>>& environment,
                      std::chrono::seconds limit, const std::string& input,
                      const std::optional<Process::Identity>& runAs) {
    // The atomic counter together with the process id keeps the file names of concurrent calls
    // apart.
    static std::atomic<int> counter = 0;
    const fs::path files =
        fs::temp_directory_path() /
        ("cuvo-program-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // The base name has no dot, so replace_extension appends: "cuvo-program-run-42-0.out".
    const fs::path out = fs::path(files).replace_extension(".out");
    const fs::path err = fs::path(files).replace_extension(".err");
    const fs::path in = fs::path(files).replace_extension(".in");
    std::ofstream(in, std::ios::binary) << input;
    constexpr int writeFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    ProgramRun run;
    {
        cuvo::platform::UniqueFd output(::open(out.c_str(), writeFlags, 0600));
        cuvo::platform::UniqueFd errors(::open(err.c_str(), writeFlags, 0600));
        cuvo::platform::UniqueFd inputFile(::open(in.c_str(), O_RDONLY | O_CLOEXEC));
        Process::Options options;
        options.arguments = arguments;
        options.environment = environment;
        options.runAs = runAs;
        options.descriptors = {{0, inputFile.get()}, {1, output.get()}, {2, errors.get()}};
        const auto start = Process::Clock::now();
        try {
            Process program(options);
            const auto exit = program.waitUntil(start + limit);
            // When the time is up, the program is ended and `status` keeps its default.
            if (exit)
                run.status = exit->code;
            else
                program.end();
        } catch (const std::exception& error) {
            run.errors = error.what();
            fs::remove(in);
            return run;
        }
        run.elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Process::Clock::now() - start);
    }
    run.output = readFile(out);
    run.errors = readFile(err);
    // The temporary files are removed once their contents have been read.
    for (const fs::path& file : {out, err, in})
        fs::remove(file);
    return run;
}

std::vector<std::string>
environmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> entries;
    // Copies each inherited entry unless its name, the text before "=", is among the changes.
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        if (!changes.contains(text.substr(0, text.find('='))))
            entries.push_back(text);
    }
    // An empty value removes the variable, and a set value is appended in name order. {"HOME":
    // none, "LANG": "C"} drops HOME and replaces LANG with "LANG=C".
    for (const auto& [name, value] : changes)
        if (value)
            entries.push_back(name + "=" + *value);
    return entries;
}

} // namespace testing_support
