// cuvo-import: recipe drafts from the command line, without the share sheet.

#include "CommandLine.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

// The subcommands, each defined in its own file. Add a subcommand with one line here and one row
// in the table below.
extern const Command pageCommand;
extern const Command linesCommand;
extern const Command fileCommand;
extern const Command urlCommand;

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
    std::string text = "usage: " + std::string(CommandLine::programName) + " COMMAND [ARGUMENTS]\n";
    for (const Command* command : commands) {
        std::string line = "  " + std::string(command->name) + " " + std::string(command->synopsis);
        text += line + "\n      " + std::string(command->summary) + "\n";
    }
    return text;
}

std::string toolHelp() {
    return "Builds a recipe draft and prints it as JSON.\n\n" + toolUsage() + "\nRun '" +
           std::string(CommandLine::programName) + " COMMAND --help' for a command's options.\n";
}

bool asksForHelp(const std::vector<std::string>& words) {
    for (const auto& word : words) {
        if (word == "--")
            return false;
        if (word == "--help" || word == "-h")
            return true;
    }
    return false;
}

void reportUsageError(const std::string& message, const std::string& usage) {
    print(stderr, std::string(CommandLine::programName) + ": " + message + "\n" + usage);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        reportUsageError("missing command", toolUsage());
        return CommandLine::exitUsage;
    }
    if (words.front() == "--help" || words.front() == "-h") {
        print(stdout, toolHelp());
        return CommandLine::exitSuccess;
    }
    const Command* command = nullptr;
    for (const Command* candidate : commands)
        if (candidate->name == words.front())
            command = candidate;
    if (!command) {
        reportUsageError("unknown command '" + words.front() + "'", toolUsage());
        return CommandLine::exitUsage;
    }
    words.erase(words.begin());
    if (asksForHelp(words)) {
        print(stdout, CommandLine::help(*command));
        return CommandLine::exitSuccess;
    }
    try {
        return command->run(CommandLine::parse(*command, words));
    } catch (const UsageError& error) {
        reportUsageError(error.what(), CommandLine::usage(*command));
        return CommandLine::exitUsage;
    } catch (const std::exception& error) {
        print(stderr, std::string(CommandLine::programName) + ": " + error.what() + "\n");
        return CommandLine::exitFailure;
    }
}
