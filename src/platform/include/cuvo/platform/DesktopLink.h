#pragma once

// Opening a link through the desktop: xdg-mime names the handler of the link's scheme, xdg-open
// starts it. Both run as programs with an argument vector, never through a shell.

#include "cuvo/platform/Url.h"

#include <chrono>
#include <optional>
#include <string>

namespace cuvo::platform {

namespace DesktopLink {

// How long opening waits for xdg-open. In a desktop without its own opener, xdg-open runs the
// handler itself and returns only when the handler does; a handler still running then has
// accepted the link.
inline constexpr std::chrono::seconds launchWait{5};

// The desktop entry that handles links of `scheme` ("cuvo.desktop"); nothing when none is set.
std::optional<std::string> defaultHandler(const std::string& scheme);

// Hands the link to its scheme's handler. False when no handler is set or the launch fails.
bool open(const Url& link);

} // namespace DesktopLink

} // namespace cuvo::platform
