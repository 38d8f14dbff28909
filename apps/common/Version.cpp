#include "Version.h"

namespace cuvo::apps::Version {

std::string_view number() {
    // Given by the build, from the project's version.
    return CUVO_VERSION;
}

std::string line(std::string_view program) {
    return std::string(program) + " " + std::string(number()) + "\n";
}

bool isAsked(const std::vector<std::string>& words) {
    for (const auto& word : words) {
        if (word == "--")
            return false;
        if (word == "--version")
            return true;
    }
    return false;
}

} // namespace cuvo::apps::Version
