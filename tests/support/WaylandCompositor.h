#pragma once

// A Wayland display of a test's own: a headless weston in a runtime folder of its own, ended with
// the object. Programs given its folder in XDG_RUNTIME_DIR and its name in WAYLAND_DISPLAY open
// their windows there.

#include "cuvo/platform/Process.h"
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

class WaylandCompositor {
public:
    // Starts the compositor and waits until its socket is there; throws std::runtime_error when
    // it is not (weston missing, or it could not start).
    WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    // The value for WAYLAND_DISPLAY.
    const std::string& name() const { return name_; }
    // The value for XDG_RUNTIME_DIR, where the socket is.
    const std::filesystem::path& runtimeFolder() const { return folder_.path(); }

private:
    TemporaryFolder folder_{"cuvo-wayland"};
    std::string name_ = "cuvo-test-display";
    std::optional<cuvo::platform::Process> server_;
};

} // namespace testing_support
