#pragma once

// Opening a link through the desktop: the default application of the link's scheme, found as
// the freedesktop.org settings say (see DesktopApplication), is started by us with the link as
// one argument, never through a shell, and waited for as long as it takes to know whether it took
// the link.

#include "cuvo/platform/Url.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cuvo::platform {

namespace DesktopLink {

// The handoff failed; what() is one sentence for the user: "No application is set to open cuvo
// links.", "Couldn’t start Cuvo: No such file or directory.", a reporting handler's own last line
// of standard error when it fails, else "Cuvo stopped with an error (status 3)."
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    // Handlers whose program's file name (the base name of the first word of Exec) is listed here
    // report the outcome: they are waited for until they exit (0: taken), however long that
    // takes, unless `cancelled` is set.
    std::vector<std::string> reportingPrograms;
    // Any other handler has taken the link when it exits with 0 or still runs after this wait
    // (it is left running then); exiting otherwise within it is a refusal.
    std::chrono::milliseconds launchWait{5000};
    // Once set, the wait ends: the handler is left running and goes on by itself, and open()
    // returns as if it had taken the link.
    const std::atomic<bool>* cancelled = nullptr;
};

// What a reporting handler said on standard output (trimmed); empty for any other.
struct Taken {
    std::string output;
};

// Hands `link` to the default application of its scheme, started in a session of its own (it
// outlives us) with standard input from /dev/null. A reporting handler's standard output and
// error are read while it is waited for; any other handler's go to /dev/null. Neither reaches
// ours. Throws Refused.
Taken open(const Url& link, const Options& options = {});

// The desktop entry of the default application for links of `scheme` ("cuvo.desktop"), or
// nothing.
std::optional<std::string> defaultHandler(const std::string& scheme);

} // namespace DesktopLink

} // namespace cuvo::platform
