#include "cuvo/platform/DesktopLink.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cuvo::platform {


namespace DesktopLink {

namespace {

constexpr std::chrono::seconds queryWait{10};

struct Run {
    bool started = false;
    bool exited = false; // exited within the wait
    int status = -1;
    std::string output;
};

// The environment of the child: ours, with BROWSER set so that xdg-open never falls back on a
// web browser (or a terminal browser on our terminal) for a link that has no handler.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::string_view(*entry).substr(0, 8) != "BROWSER=")
            variables.emplace_back(*entry);
    variables.emplace_back("BROWSER=false");
    return variables;
}

// Runs `arguments` (the program first, found on PATH) with standard input from /dev/null and
// waits up to `wait` for it to end, reading its standard output when `captureOutput`.
Run run(const std::vector<std::string>& arguments, std::chrono::milliseconds wait,
        bool captureOutput) {
    Run result;
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto environment = childEnvironment();
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    // The child starts with default signal handling, whatever this process ignores or blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, empty;
    sigemptyset(&empty);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (captureOutput)
        close(pipeFds[1]);
    if (error != 0) { // E2BIG for an argument of 128 KiB or more, ENOENT without xdg-utils
        if (captureOutput)
            close(pipeFds[0]);
        return result;
    }
    result.started = true;

    auto deadline = std::chrono::steady_clock::now() + wait;
    bool outputOpen = captureOutput;
    while (true) {
        if (outputOpen) {
            pollfd fd{pipeFds[0], POLLIN, 0};
            if (poll(&fd, 1, 20) > 0) {
                char buffer[4096];
                ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
                if (count > 0)
                    result.output.append(buffer, static_cast<std::size_t>(count));
                else if (count == 0 || errno != EINTR)
                    outputOpen = false;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.exited = true;
            result.status = status;
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (captureOutput) {
        // Whatever is still buffered once the program has ended.
        if (result.exited) {
            char buffer[4096];
            ssize_t count;
            while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0)
                result.output.append(buffer, static_cast<std::size_t>(count));
        }
        close(pipeFds[0]);
    }
    if (!result.exited && captureOutput) {
        // A query that hangs is a failed query: end it and reap it.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    } else if (!result.exited) {
        // A handler that keeps running is left to run; reap it when it ends so it leaves no zombie.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
    return result;
}

std::string trimmed(std::string text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    return text.substr(start);
}

} // namespace

std::optional<std::string> defaultHandler(const std::string& scheme) {
    auto result =
        run({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme}, queryWait, true);
    if (!result.exited || !WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0)
        return std::nullopt;
    auto handler = trimmed(result.output);
    if (handler.empty())
        return std::nullopt;
    return handler;
}

bool open(const Url& link) {
    if (!defaultHandler(link.scheme()))
        return false;
    auto result = run({"xdg-open", link.absoluteString()}, launchWait, false);
    if (!result.started)
        return false;
    if (!result.exited)
        return true;
    return WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
}

} // namespace DesktopLink

} // namespace cuvo::platform
