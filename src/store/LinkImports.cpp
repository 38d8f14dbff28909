/*
 * Reads the local-network setting from the configuration file. It is on only for "yes", "true",
 * "on" or "1" in any ASCII case; a missing key or any other word leaves it off.
 */
#include "cuvo/store/LinkImports.h"

#include "cuvo/platform/Text.h"

namespace cuvo::store::LinkImports {

namespace {

constexpr std::string_view yes[] = {"yes", "true", "on", "1"};

} // namespace

bool allowLocalNetwork(const ConfigFile::Environment& environment) {
    const auto value = ConfigFile::value(environment, localNetworkKey);
    if (!value)
        return false;
    const std::string word = platform::Text::asciiLowercased(*value);
    for (std::string_view accepted : yes)
        if (word == accepted)
            return true;
    return false;
}

} // namespace cuvo::store::LinkImports
