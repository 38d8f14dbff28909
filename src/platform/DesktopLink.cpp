#include "cuvo/platform/DesktopLink.h"

#include "Pipe.h"
#include "PollTimeout.h"
#include "cuvo/platform/DesktopApplication.h"
#include "cuvo/platform/Process.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace cuvo::platform {

namespace DesktopLink {

namespace {

using Clock = Process::Clock;

// How often a wait looks at the handler and the cancellation flag while its outputs are quiet.
constexpr std::chrono::milliseconds tick{20};
// What is kept of each of the handler's outputs: their ends, where a program says how it went.
constexpr std::size_t outputLimit = 8 * 1024;

// One of the handler's outputs, read as it arrives.
struct Output {
    UniqueFd fd; // non-blocking; none once it has ended
    std::string text;

    // Everything there is to read now; closes at the end.
    void read() {
        char buffer[4096];
        while (fd) {
            const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
            if (count > 0) {
                text.append(buffer, static_cast<std::size_t>(count));
                if (text.size() > 2 * outputLimit)
                    text.erase(0, text.size() - outputLimit);
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else if (count < 0 && errno == EAGAIN) {
                return;
            } else {
                fd.reset();
            }
        }
    }

    std::string kept() const {
        return Text::fromBytes(text.size() > outputLimit ? text.substr(text.size() - outputLimit)
                                                         : text);
    }
};

// Waits until the handler exits, `deadline` passes or `cancelled` is set, reading both its
// outputs meanwhile so that it never blocks on a full pipe. How it ended, or nothing.
std::optional<Process::Exit> waitFor(Process& handler, std::array<Output, 2>& outputs,
                                     Clock::time_point deadline,
                                     const std::atomic<bool>* cancelled) {
    for (;;) {
        if (auto exit = handler.waitUntil(Clock::now())) {
            for (auto& output : outputs)
                output.read(); // what it wrote before it went is all in the pipe
            return exit;
        }
        if ((cancelled && *cancelled) || Clock::now() >= deadline)
            return std::nullopt;
        const auto next = std::min(deadline, Clock::now() + tick);
        std::vector<pollfd> readable;
        for (const auto& output : outputs)
            if (output.fd)
                readable.push_back({output.fd.get(), POLLIN, 0});
        if (readable.empty()) {
            handler.waitUntil(next);
            continue;
        }
        if (::poll(readable.data(), readable.size(), pollTimeout(next)) > 0)
            for (auto& output : outputs)
                output.read();
    }
}

std::optional<std::string> lastLine(const std::string& text) {
    auto lines = Text::split(text, "\n");
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (auto trimmed = Text::trimmedIncludingNewlines(*line); !trimmed.empty())
            return trimmed;
    return std::nullopt;
}

std::string programName(const DesktopApplication& application) {
    return application.exec.empty()
               ? std::string()
               : std::filesystem::path(application.exec.front()).filename().string();
}

} // namespace

Taken open(const Url& link, const Options& options) {
    const auto scheme = link.scheme();
    const auto application = DesktopApplication::defaultFor("x-scheme-handler/" + scheme);
    if (!application)
        throw Refused("No application is set to open " + scheme + " links.");
    const auto program = programName(*application);
    const auto name = application->name.empty() ? program : application->name;
    const auto arguments = application->commandFor(link.absoluteString());
    if (arguments.empty())
        throw Refused("Couldn’t start " + name + ": its desktop entry has no command.");
    const bool reporting =
        std::ranges::find(options.reportingPrograms, program) != options.reportingPrograms.end();

    // Only a reporting handler's outputs are read: it says there how it went, and it is waited
    // for. Any other handler may run for hours after we are gone, so its outputs are /dev/null
    // rather than pipes whose reader would vanish (and whose next write would end it).
    std::array<Output, 2> outputs; // standard output, standard error
    std::optional<Process> handler;
    try {
        Process::Options start;
        start.arguments = arguments;
        start.searchPath = true;
        start.grouping = Process::Grouping::ownSession;
        std::optional<std::array<Pipe, 2>> pipes;
        if (reporting) {
            pipes.emplace(std::array<Pipe, 2>{Pipe::open(), Pipe::open()});
            start.descriptors = {{STDOUT_FILENO, (*pipes)[0].writeEnd.get()},
                                 {STDERR_FILENO, (*pipes)[1].writeEnd.get()}};
        }
        handler.emplace(start);
        for (std::size_t i = 0; pipes && i < pipes->size(); ++i) {
            outputs[i].fd = std::move((*pipes)[i].readEnd);
            ::fcntl(outputs[i].fd.get(), F_SETFL, O_NONBLOCK);
        }
    } catch (const std::system_error& error) {
        // ENOENT or EACCES from exec, E2BIG for a link too long to be an argument.
        throw Refused("Couldn’t start " + name + ": " + error.code().message() + ".");
    }

    const auto deadline = reporting ? Clock::time_point::max() : Clock::now() + options.launchWait;
    const auto exit = waitFor(*handler, outputs, deadline, options.cancelled);
    if (!exit) {
        handler->leaveRunning();
        return {};
    }
    // An exit with neither status nor signal was reaped by the system (SIGCHLD ignored in this
    // process): how it went is unknown, and the handler did start.
    if (exit->code == 0 || (!exit->code && exit->signal == 0))
        return {reporting ? Text::trimmedIncludingNewlines(outputs[0].kept()) : std::string()};
    if (reporting)
        if (auto said = lastLine(outputs[1].kept()))
            throw Refused(*said);
    throw Refused(name + " stopped with an error (" +
                  (exit->code ? "status " + std::to_string(*exit->code)
                              : "signal " + std::to_string(exit->signal)) +
                  ").");
}

std::optional<std::string> defaultHandler(const std::string& scheme) {
    auto application = DesktopApplication::defaultFor("x-scheme-handler/" + scheme);
    if (!application)
        return std::nullopt;
    return application->id;
}

} // namespace DesktopLink

} // namespace cuvo::platform
