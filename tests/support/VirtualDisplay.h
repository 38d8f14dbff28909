#pragma once

// An X display of a test's own: an Xvfb server on the first free display number, ended with the
// object. Programs given its name in DISPLAY draw there as on a desktop with nobody at it.

#include "cuvo/platform/Process.h"

#include <optional>
#include <string>

namespace testing_support {

class VirtualDisplay {
public:
    // Starts the server and waits until it accepts clients; throws std::runtime_error when it
    // does not (Xvfb missing, or no display number free).
    VirtualDisplay();
    ~VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The value for DISPLAY: ":N".
    const std::string& name() const { return name_; }

private:
    std::optional<cuvo::platform::Process> server_;
    std::string name_;
};

} // namespace testing_support
