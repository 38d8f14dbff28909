#pragma once

// What cuvo-import's subcommands share: their description, option parsing, input reading and
// output. A subcommand is one file that defines a `Command` and one row in main.cpp's table.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/Url.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One option of a subcommand, written "--name VALUE", "--name=VALUE", or "--name" for a flag.
struct OptionSpec {
    std::string_view name;      // with its dashes: "--url"
    std::string_view valueName; // "URL"; empty for a flag
    std::string_view help;
};

// A command line after parsing: the words that are not options, and the options given.
struct Arguments {
    std::vector<std::string> positionals;
    std::map<std::string, std::string, std::less<>> options; // a flag maps to ""

    bool has(std::string_view option) const { return options.contains(option); }
    std::optional<std::string> value(std::string_view option) const;
};

struct Command {
    std::string_view name;     // "page"
    std::string_view synopsis; // what follows the name in the usage line: "FILE --url URL"
    std::string_view summary;  // one line for the tool's own help
    std::string_view details;  // more text for the subcommand's help; may be empty
    std::vector<OptionSpec> options;
    // Runs the subcommand; gives the exit status. Throws UsageError for a wrong command line and
    // any other exception for a failure, which main reports with exit status 1.
    int (*run)(const Arguments& arguments);
};

// A wrong command line: reported with the subcommand's usage, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace CommandLine {

inline constexpr std::string_view programName = "cuvo-import";
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;
// The FILE argument that stands for standard input.
inline constexpr std::string_view standardInput = "-";

// Splits `words` (after the subcommand's name) into positionals and the command's options.
// Throws UsageError for an unknown option or a missing value. "--" ends the options.
Arguments parse(const Command& command, const std::vector<std::string>& words);

// "usage: cuvo-import NAME SYNOPSIS" and one line per option.
std::string usage(const Command& command);
// The subcommand's full help.
std::string help(const Command& command);

// The one positional argument; throws UsageError naming `what` when there is none or more.
const std::string& singlePositional(const Arguments& arguments, std::string_view what);
// The value of a required option that holds an absolute URL; throws UsageError otherwise.
cuvo::platform::Url requiredURL(const Arguments& arguments, std::string_view option);

// The bytes of a file, or of standard input for "-". Throws std::runtime_error with the system's
// reason when it cannot be read.
std::string readInput(const std::string& path);
// Input bytes as text: ill-formed UTF-8 becomes U+FFFD.
std::string readText(const std::string& path);

// The draft's JSON form on one line, ended by a line feed, on standard output.
void printDraft(const cuvo::model::RecipeDraft& draft);

} // namespace CommandLine
