#include "Command.h"

namespace cuvo::apps {

std::string Command::usage() const {
    std::string text = "usage: " + std::string(programName) + " " + std::string(name);
    if (!synopsis.empty())
        text += " " + std::string(synopsis);
    return text + "\n" + CommandLine::optionLines(options);
}

std::string Command::help() const {
    std::string text = std::string(summary) + "\n\n" + usage();
    if (!details.empty())
        text += "\n" + std::string(details);
    if (!text.ends_with('\n'))
        text += '\n';
    return text;
}

platform::Url requiredURL(const CommandLine::Arguments& arguments, std::string_view option) {
    auto text = arguments.value(option);
    if (!text)
        throw CommandLine::UsageError("missing " + std::string(option));
    auto url = platform::Url::parse(*text);
    if (!url)
        throw CommandLine::UsageError("not a URL: '" + *text + "'");
    return *url;
}

} // namespace cuvo::apps
