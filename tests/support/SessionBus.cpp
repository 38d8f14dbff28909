#include "support/SessionBus.h"

#include "Pipe.h"
#include "PollTimeout.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;
using cuvo::platform::Pipe;
using cuvo::platform::Process;

namespace {

// The daemon prints its address once it listens; a loaded machine may take a while.
constexpr std::chrono::seconds startWait{20};
// The descriptor on which the daemon prints its address.
constexpr int addressDescriptor = 3;

// A session bus without service folders, so that no notification daemon of the machine is
// activated by a test's calls, and open to everything its one user does.
std::string configuration(const fs::path& socket) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" +
           socket.string() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

} // namespace

SessionBus::SessionBus() {
    static std::atomic<int> counter = 0;
    folder_ = fs::temp_directory_path() /
              ("cuvo-session-bus-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const auto config = folder_ / "session.conf";
    std::ofstream(config) << configuration(folder_ / "bus");

    Pipe printed = Pipe::open();
    Process::Options options;
    options.arguments = {"dbus-daemon", "--config-file=" + config.string(), "--nofork",
                         "--print-address=" + std::to_string(addressDescriptor)};
    options.searchPath = true;
    options.descriptors = {{addressDescriptor, printed.writeEnd.get()}};
    // A test that crashes takes its server with it.
    options.endsWithStarter = true;
    daemon_.emplace(options);
    printed.writeEnd.reset();

    const auto deadline = Process::Clock::now() + startWait;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        pollfd readable{printed.readEnd.get(), POLLIN, 0};
        const int timeout = cuvo::platform::pollTimeout(deadline);
        if (timeout == 0 || ::poll(&readable, 1, timeout) == 0)
            throw std::runtime_error("dbus-daemon did not start in time");
        char buffer[512];
        const ssize_t count = ::read(printed.readEnd.get(), buffer, sizeof buffer);
        if (count > 0)
            text.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            throw std::runtime_error("dbus-daemon ended before it listened");
    }
    address_ = text.substr(0, text.find('\n'));
}

SessionBus::~SessionBus() {
    daemon_.reset(); // ends the daemon
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

} // namespace testing_support
