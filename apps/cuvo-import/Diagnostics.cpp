#include "Diagnostics.h"

#include "Command.h"
#include "cuvo/platform/Http.h"

#include <cstdio>
#include <string>

namespace cuvo::apps::Diagnostics {

void say(std::string_view sentence, std::string_view detail) {
    const std::string prefix = std::string(Command::programName) + ": ";
    std::string text = prefix + std::string(sentence) + "\n";
    if (!detail.empty())
        text += prefix + "(" + std::string(detail) + ")\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void failure(const std::exception& error) {
    const auto* transfer = dynamic_cast<const platform::Http::Error*>(&error);
    say(error.what(), transfer ? std::string_view(transfer->detail()) : std::string_view());
}

} // namespace cuvo::apps::Diagnostics
