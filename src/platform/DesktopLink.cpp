#include "cuvo/platform/DesktopLink.h"

#include "Pipe.h"
#include "PollTimeout.h"
#include "cuvo/platform/Process.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cuvo::platform {

namespace DesktopLink {

namespace {

constexpr std::chrono::seconds queryWait{10};

struct Run {
    bool started = false;
    std::optional<Process::Exit> exit; // when it ended within the wait
    std::string output;

    bool succeeded() const { return exit && exit->code == 0; }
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
// waits up to `wait` for it to end. A query (`captureOutput`) gives its standard output and is
// ended when it takes longer; a launch that keeps running is left to run.
Run run(const std::vector<std::string>& arguments, std::chrono::milliseconds wait,
        bool captureOutput) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    Process::Options options;
    options.arguments = arguments;
    options.searchPath = true;
    options.environment = childEnvironment();
    options.descriptors = {{STDERR_FILENO, STDERR_FILENO}}; // its complaints go where ours go

    Run result;
    std::optional<Pipe> output;
    std::optional<Process> child;
    try {
        if (captureOutput) {
            output = Pipe::open();
            options.descriptors.emplace_back(STDOUT_FILENO, output->writeEnd.get());
        }
        child.emplace(options);
    } catch (const std::system_error&) {
        return result; // E2BIG for an argument of 128 KiB or more, ENOENT without xdg-utils
    }
    result.started = true;

    if (output) {
        output->writeEnd.reset();
        // Everything the query writes, until it closes its output or the wait ends.
        for (;;) {
            const int timeout = pollTimeout(deadline);
            pollfd readable{output->readEnd.get(), POLLIN, 0};
            if (timeout == 0 || ::poll(&readable, 1, timeout) == 0)
                break;
            char buffer[4096];
            const ssize_t count = ::read(output->readEnd.get(), buffer, sizeof buffer);
            if (count > 0)
                result.output.append(buffer, static_cast<std::size_t>(count));
            else if (count == 0 || errno != EINTR)
                break;
        }
    }
    result.exit = child->waitUntil(deadline);
    // A query that hangs is a failed query: the child's destructor ends it. A handler that keeps
    // running has accepted the link.
    if (!result.exit && !captureOutput)
        child->leaveRunning();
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
    if (!result.succeeded())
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
    if (!result.exit)
        return true;
    return result.succeeded();
}

} // namespace DesktopLink

} // namespace cuvo::platform
