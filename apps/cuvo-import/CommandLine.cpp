#include "CommandLine.h"

#include "cuvo/platform/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace cuvo;

std::optional<std::string> Arguments::value(std::string_view option) const {
    auto found = options.find(option);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

namespace CommandLine {

namespace {

const OptionSpec* findOption(const Command& command, std::string_view name) {
    for (const auto& option : command.options)
        if (option.name == name)
            return &option;
    return nullptr;
}

} // namespace

Arguments parse(const Command& command, const std::vector<std::string>& words) {
    Arguments arguments;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || !word.starts_with("-") || word == standardInput) {
            arguments.positionals.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = word;
        std::optional<std::string> inlineValue;
        if (auto equals = name.find('=');
            equals != std::string_view::npos && name.starts_with("--")) {
            inlineValue = std::string(name.substr(equals + 1));
            name = name.substr(0, equals);
        }
        const OptionSpec* option = findOption(command, name);
        if (!option)
            throw UsageError("unknown option '" + std::string(name) + "'");
        if (option->valueName.empty()) {
            if (inlineValue)
                throw UsageError("option '" + std::string(name) + "' takes no value");
            arguments.options[std::string(name)] = "";
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= words.size())
                throw UsageError("option '" + std::string(name) + "' needs a value");
            inlineValue = words[++i];
        }
        arguments.options[std::string(name)] = *inlineValue;
    }
    return arguments;
}

std::string usage(const Command& command) {
    std::string text = "usage: " + std::string(programName) + " " + std::string(command.name);
    if (!command.synopsis.empty())
        text += " " + std::string(command.synopsis);
    text += "\n";
    for (const auto& option : command.options) {
        std::string left = "  " + std::string(option.name);
        if (!option.valueName.empty())
            left += " " + std::string(option.valueName);
        if (left.size() < 20)
            left.resize(20, ' ');
        else
            left += "  ";
        text += left + std::string(option.help) + "\n";
    }
    return text;
}

std::string help(const Command& command) {
    std::string text = std::string(command.summary) + "\n\n" + usage(command);
    if (!command.details.empty())
        text += "\n" + std::string(command.details);
    if (!text.ends_with('\n'))
        text += '\n';
    return text;
}

const std::string& singlePositional(const Arguments& arguments, std::string_view what) {
    if (arguments.positionals.empty())
        throw UsageError("missing " + std::string(what));
    if (arguments.positionals.size() > 1)
        throw UsageError("unexpected argument '" + arguments.positionals[1] + "'");
    return arguments.positionals.front();
}

platform::Url requiredURL(const Arguments& arguments, std::string_view option) {
    auto text = arguments.value(option);
    if (!text)
        throw UsageError("missing " + std::string(option));
    auto url = platform::Url::parse(*text);
    if (!url)
        throw UsageError("not a URL: '" + *text + "'");
    return *url;
}

std::string readInput(const std::string& path) {
    bool isStandardInput = path == standardInput;
    int descriptor = isStandardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto failure = [&path](int error) {
        std::string name = path == standardInput ? "standard input" : path;
        return std::runtime_error("cannot read " + name + ": " + std::strerror(error));
    };
    if (descriptor < 0)
        throw failure(errno);
    std::string bytes;
    char buffer[1 << 16];
    while (true) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            if (!isStandardInput)
                ::close(descriptor);
            throw failure(error);
        }
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    if (!isStandardInput)
        ::close(descriptor);
    return bytes;
}

std::string readText(const std::string& path) {
    return platform::Text::fromBytes(readInput(path));
}

void printDraft(const model::RecipeDraft& draft) {
    std::string line = model::RecipeJSON::write(draft) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace CommandLine
