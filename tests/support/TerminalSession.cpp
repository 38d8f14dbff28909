#include "support/TerminalSession.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace testing_support {

using namespace std::chrono_literals;

TerminalSession::TerminalSession(const std::vector<std::string>& arguments,
                                 std::vector<std::string> environment, Size size) {
    int ours = -1, theirs = -1;
    winsize window{};
    window.ws_row = size.rows;
    window.ws_col = size.columns;
    if (::openpty(&ours, &theirs, nullptr, nullptr, &window) != 0)
        throw std::system_error(errno, std::generic_category(), "openpty");
    terminal_.reset(ours);
    cuvo::platform::UniqueFd program(theirs);
    cuvo::platform::Process::Options options;
    options.arguments = arguments;
    options.environment = std::move(environment);
    options.descriptors = {{0, program.get()}, {1, program.get()}, {2, program.get()}};
    process_.emplace(options);
}

bool TerminalSession::waitFor(const std::string& text, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (transcript.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms || !readSome(left))
            return false;
    }
    return true;
}

void TerminalSession::type(const std::string& keys) {
    [[maybe_unused]] auto written = ::write(terminal_.get(), keys.data(), keys.size());
}

void TerminalSession::resize(Size size) {
    winsize window{};
    window.ws_row = size.rows;
    window.ws_col = size.columns;
    ::ioctl(terminal_.get(), TIOCSWINSZ, &window);
    ::kill(process_->id(), SIGWINCH);
}

int TerminalSession::exitStatus(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (readSome(50ms) && std::chrono::steady_clock::now() < deadline) {
    }
    auto exit = process_->waitUntil(deadline);
    return exit && exit->code ? *exit->code : -1;
}

bool TerminalSession::readSome(std::chrono::milliseconds wait) {
    pollfd readable{terminal_.get(), POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(wait.count())) <= 0)
        return true; // nothing yet
    char buffer[4096];
    const ssize_t n = ::read(terminal_.get(), buffer, sizeof buffer);
    if (n > 0)
        transcript.append(buffer, static_cast<std::size_t>(n));
    return n > 0 || (n < 0 && errno == EINTR); // EIO once the program closed its side
}

} // namespace testing_support
