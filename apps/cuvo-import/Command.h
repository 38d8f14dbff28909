#pragma once

// A subcommand of cuvo-import: its description, its options and what it runs. A subcommand is one
// file that defines a `Command` and one row in main.cpp's table.

#include "CommandLine.h"
#include "cuvo/platform/Url.h"

#include <string>
#include <string_view>
#include <vector>

namespace cuvo::apps {

struct Command {
    static constexpr std::string_view programName = "cuvo-import";
    static constexpr int success = 0;
    static constexpr int failure = 1;
    // How cuvo-import words a wrong option.
    static constexpr CommandLine::Complaints complaints{
        .unknownOption = "unknown option '{}'",
        .missingValue = "option '{}' needs a value",
        .unexpectedValue = "option '{}' takes no value",
    };

    std::string_view name;     // "page"
    std::string_view synopsis; // what follows the name in the usage line: "FILE --url URL"
    std::string_view summary;  // one line for the tool's own help
    std::string_view details;  // more text for the subcommand's help; may be empty
    std::vector<CommandLine::Option> options;
    // Runs the subcommand; gives the exit status. Throws CommandLine::UsageError for a wrong
    // command line and any other exception for a failure, which main reports with exit status 1.
    int (*run)(const CommandLine::Arguments& arguments);

    // "usage: cuvo-import NAME SYNOPSIS" and one line per option.
    std::string usage() const;
    // The subcommand's full help.
    std::string help() const;
};

// The value of a required option that holds an absolute URL; throws CommandLine::UsageError
// otherwise.
platform::Url requiredURL(const CommandLine::Arguments& arguments, std::string_view option);

} // namespace cuvo::apps
