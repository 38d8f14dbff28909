#pragma once

// A private D-Bus session bus for a test: a dbus-daemon of its own whose socket is "bus" in a
// temporary folder (so that the folder can stand for XDG_RUNTIME_DIR), ended with the object.
// No service is activated on it: only what the test puts there answers.

#include "cuvo/platform/Process.h"

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

class SessionBus {
public:
    // Starts the daemon and waits until it listens; throws std::runtime_error when it does not.
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // The bus's address as the daemon gives it ("unix:path=…/bus,guid=…").
    const std::string& address() const { return address_; }
    // The folder that holds the socket, named "bus".
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::optional<cuvo::platform::Process> daemon_;
    std::string address_;
};

} // namespace testing_support
