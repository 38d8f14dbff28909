#include "CommandLine.h"

#include <algorithm>

namespace cuvo::apps::CommandLine {

namespace {

// The width that option names and value names are padded to in a usage text.
constexpr std::size_t optionColumn = 20;

std::string complaint(std::string_view wording, std::string_view option) {
    std::string text(wording);
    if (auto at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, option);
    return text;
}

} // namespace

std::vector<std::string> Arguments::operands() const {
    std::vector<std::string> result;
    for (const Word& word : words)
        if (word.isOperand())
            result.push_back(word.value);
    return result;
}

bool Arguments::has(std::string_view option) const {
    return std::any_of(words.begin(), words.end(),
                       [&](const Word& word) { return word.option == option; });
}

std::optional<std::string> Arguments::value(std::string_view option) const {
    auto found = std::find_if(words.rbegin(), words.rend(),
                              [&](const Word& word) { return word.option == option; });
    if (found == words.rend())
        return std::nullopt;
    return found->value;
}

Arguments read(std::span<const Option> options, const std::vector<std::string>& words,
               const Complaints& complaints) {
    Arguments arguments;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" names standard input.
        if (optionsEnded || !word.starts_with('-') || word == "-") {
            arguments.words.push_back({"", word});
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
        auto option = std::find_if(options.begin(), options.end(),
                                   [&](const Option& candidate) { return candidate.name == name; });
        if (option == options.end())
            throw UsageError(complaint(complaints.unknownOption, name));
        if (option->valueName.empty()) {
            if (inlineValue)
                throw UsageError(complaint(complaints.unexpectedValue, name));
            arguments.words.push_back({std::string(name), ""});
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= words.size())
                throw UsageError(complaint(complaints.missingValue, name));
            inlineValue = words[++i];
        }
        arguments.words.push_back({std::string(name), std::move(*inlineValue)});
    }
    return arguments;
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

std::string singleOperand(const Arguments& arguments, std::string_view what) {
    std::vector<std::string> operands = arguments.operands();
    if (operands.empty())
        throw UsageError("missing " + std::string(what));
    if (operands.size() > 1)
        throw UsageError("unexpected argument '" + operands[1] + "'");
    return operands.front();
}

std::vector<std::string> oneOrMoreOperands(const Arguments& arguments, std::string_view what) {
    std::vector<std::string> operands = arguments.operands();
    if (operands.empty())
        throw UsageError("missing " + std::string(what));
    return operands;
}

std::string optionLines(std::span<const Option> options) {
    std::string text;
    for (const auto& option : options) {
        std::string left = "  " + std::string(option.name);
        if (!option.valueName.empty())
            left += " " + std::string(option.valueName);
        if (left.size() < optionColumn)
            left.resize(optionColumn, ' ');
        else
            left += "  ";
        text += left + std::string(option.help) + "\n";
    }
    return text;
}

} // namespace cuvo::apps::CommandLine
