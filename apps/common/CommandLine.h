#pragma once

// The command-line reader of the programs. A command line is options and operands: "--name VALUE"
// or "--name=VALUE" for an option that takes a value, "--name" (or "-x") for a flag; "--" ends the
// options and a lone "-" is an operand (standard input). Each program states its options and words
// its own complaints; what the options mean is the program's business.

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::apps::CommandLine {

// One option a program takes.
struct Option {
    std::string_view name;      // with its dashes: "--url"
    std::string_view valueName; // "URL"; empty for a flag
    std::string_view help;      // one line for the program's usage
};

// One word of a command line after reading: an option with its value ("" for a flag), or an
// operand, whose `option` is empty.
struct Word {
    std::string option;
    std::string value;

    bool isOperand() const { return option.empty(); }
};

// A command line after reading, in the order given; an option may be given more than once.
struct Arguments {
    std::vector<Word> words;

    std::vector<std::string> operands() const;
    bool has(std::string_view option) const;
    // The value given last for `option`.
    std::optional<std::string> value(std::string_view option) const;
};

// A wrong command line: the program reports it with its usage, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int usageStatus = 2;

// How a program words the reader's complaints; "{}" stands for the option as written.
struct Complaints {
    std::string_view unknownOption;   // "unknown option '{}'"
    std::string_view missingValue;    // "option '{}' needs a value"
    std::string_view unexpectedValue; // "option '{}' takes no value"
};

// Reads `words` as operands and `options`. Throws UsageError, worded by `complaints`, for an
// unknown option, an option without its value, or a value given to a flag.
Arguments read(std::span<const Option> options, const std::vector<std::string>& words,
               const Complaints& complaints);

// Whether "--help" or "-h" stands before any "--": help is shown whatever else is wrong.
bool asksForHelp(const std::vector<std::string>& words);

// The one operand; throws UsageError naming `what` when there is none or more.
std::string singleOperand(const Arguments& arguments, std::string_view what);
// The operands, in the order given; throws UsageError naming `what` when there is none.
std::vector<std::string> oneOrMoreOperands(const Arguments& arguments, std::string_view what);

// The option lines of a usage text: the name and value name, padded, then the help.
std::string optionLines(std::span<const Option> options);

} // namespace cuvo::apps::CommandLine
