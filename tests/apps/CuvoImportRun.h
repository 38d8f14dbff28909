#pragma once

// Runs the built cuvo-import as a user would, for the tests of its subcommands.

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct CuvoImportOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

struct CuvoImportRun {
    std::string input = "";  // fed on standard input
    bool onTerminal = false; // standard error a terminal (a pseudo-terminal that the test reads)
    // "NAME=value" entries; nothing: this process's environment.
    std::optional<std::vector<std::string>> environment = std::nullopt;
};

// Runs cuvo-import with `arguments`. Standard output goes to a file, and standard error too
// unless it is on a terminal.
CuvoImportOutcome runCuvoImport(const std::vector<std::string>& arguments,
                                const CuvoImportRun& how = {});

} // namespace testing_support
