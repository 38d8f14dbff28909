#pragma once

// Runs the built cuvo-import as a user would, for the tests of its subcommands.

#include <string>
#include <vector>

namespace testing_support {

struct CuvoImportOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs cuvo-import with `arguments` and an empty standard input. Standard error goes to a file,
// or to a terminal (a pseudo-terminal that the test reads) when `onTerminal`.
CuvoImportOutcome runCuvoImport(const std::vector<std::string>& arguments, bool onTerminal = false);

} // namespace testing_support
