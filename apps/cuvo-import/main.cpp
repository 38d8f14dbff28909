// cuvo-import: recipe drafts from the command line, without the share sheet.

#include "Command.h"
#include "Diagnostics.h"
#include "Version.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace cuvo::apps {

// The subcommands, each defined in its own file. Add a subcommand with one line here and one row
// in the table below.
extern const Command pageCommand;
extern const Command linesCommand;
extern const Command fileCommand;
extern const Command urlCommand;

} // namespace cuvo::apps

using namespace cuvo;
using namespace cuvo::apps;

namespace {

const Command* const commands[] = {
    &pageCommand,
    &linesCommand,
    &fileCommand,
    &urlCommand,
};

void print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

std::string toolUsage() {
    const std::string program(Command::programName);
    std::string text = "usage: " + program + " COMMAND [ARGUMENTS]\n" + "       " + program +
                       " --help | --version\n";
    for (const Command* command : commands) {
        std::string line = "  " + std::string(command->name) + " " + std::string(command->synopsis);
        text += line + "\n      " + std::string(command->summary) + "\n";
    }
    return text;
}

std::string toolHelp() {
    return "Builds a recipe draft and prints it as JSON.\n\n" + toolUsage() + "\nRun '" +
           std::string(Command::programName) + " COMMAND --help' for a command's options.\n";
}

void reportUsageError(const std::string& message, const std::string& usage) {
    print(stderr, std::string(Command::programName) + ": " + message + "\n" + usage);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        reportUsageError("missing command", toolUsage());
        return CommandLine::usageStatus;
    }
    if (words.front() == "--help" || words.front() == "-h") {
        print(stdout, toolHelp());
        return Command::success;
    }
    if (words.front() == "--version") {
        print(stdout, Version::line(Command::programName));
        return Command::success;
    }
    const Command* command = nullptr;
    for (const Command* candidate : commands)
        if (candidate->name == words.front())
            command = candidate;
    if (!command) {
        reportUsageError("unknown command '" + words.front() + "'", toolUsage());
        return CommandLine::usageStatus;
    }
    words.erase(words.begin());
    if (CommandLine::asksForHelp(words)) {
        print(stdout, command->help());
        return Command::success;
    }
    try {
        return command->run(CommandLine::read(command->options, words, Command::complaints));
    } catch (const CommandLine::UsageError& error) {
        reportUsageError(error.what(), command->usage());
        return CommandLine::usageStatus;
    } catch (const std::exception& error) {
        Diagnostics::failure(error);
        return Command::failure;
    }
}
