#include "support/VirtualDisplay.h"

#include "cuvo/platform/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

namespace {

constexpr int displayNumberDescriptor = 3;
constexpr std::chrono::seconds startWait{20};

} // namespace

VirtualDisplay::VirtualDisplay() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for Xvfb");
    cuvo::platform::UniqueFd readEnd(ends[0]);
    cuvo::platform::UniqueFd writeEnd(ends[1]);

    cuvo::platform::Process::Options options;
    // -displayfd picks a free display number and writes it once the server accepts clients.
    options.arguments = {"Xvfb",      "-displayfd",  std::to_string(displayNumberDescriptor),
                         "-nolisten", "tcp",         "-screen",
                         "0",         "1280x1024x24"};
    options.searchPath = true;
    options.descriptors = {{displayNumberDescriptor, writeEnd.get()}};
    // A test that crashes takes its server with it.
    options.endsWithStarter = true;
    server_.emplace(options);
    writeEnd.reset();

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + startWait;
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{readEnd.get(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("Xvfb did not start");
        char buffer[16];
        const ssize_t count = ::read(readEnd.get(), buffer, sizeof buffer);
        if (count == 0 || (count < 0 && errno != EINTR))
            throw std::runtime_error("Xvfb ended before it took a display");
        if (count > 0)
            number.append(buffer, static_cast<std::size_t>(count));
    }
    number.pop_back();
    name_ = ":" + number;
}

} // namespace testing_support
