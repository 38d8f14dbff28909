#include "CuvoImportRun.h"

#include "support/TestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

CuvoImportOutcome runCuvoImport(const std::vector<std::string>& arguments,
                                const CuvoImportRun& how) {
    const fs::path files =
        fs::temp_directory_path() / ("cuvo-import-run-" + std::to_string(::getpid()));
    const fs::path in = fs::path(files).replace_extension(".in");
    const fs::path out = fs::path(files).replace_extension(".out");
    const fs::path err = fs::path(files).replace_extension(".err");
    std::ofstream(in, std::ios::binary) << how.input;
    std::vector<std::string> words{(binaryDir() / "apps" / "cuvo-import").string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int terminal = -1, terminalSide = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (how.onTerminal) {
        if (::openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0)
            return {};
        posix_spawn_file_actions_adddup2(&actions, terminalSide, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    CuvoImportOutcome outcome;
    if (spawned != 0)
        return outcome;
    if (how.onTerminal) {
        ::close(terminalSide);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0)
                outcome.err.append(buffer, static_cast<std::size_t>(n));
            else if (!(n < 0 && errno == EINTR))
                break; // EIO once the program has closed its side
        }
        ::close(terminal);
    }
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = readFile(out);
    if (!how.onTerminal)
        outcome.err = readFile(err);
    for (const fs::path& file : {in, out, err})
        fs::remove(file);
    return outcome;
}

} // namespace testing_support
