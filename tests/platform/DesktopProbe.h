#pragma once

// Runs the built cuvo-desktop-probe (tests/programs/DesktopProbe.cpp): desktop lookups and
// handoffs in a process that starts with the environment the test gives it.

#include "support/ProgramRun.h"

#include <string>
#include <vector>

namespace platform_testing {

inline testing_support::ProgramRun runDesktopProbe(const std::vector<std::string>& arguments,
                                                   const std::vector<std::string>& environment) {
    std::vector<std::string> command{CUVO_DESKTOP_PROBE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testing_support::runProgram(command, environment);
}

// The NUL-ended fields the probe prints.
inline std::vector<std::string> probeFields(const std::string& output) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (auto end = output.find('\0'); end != std::string::npos;
         start = end + 1, end = output.find('\0', start))
        fields.push_back(output.substr(start, end - start));
    return fields;
}

} // namespace platform_testing
