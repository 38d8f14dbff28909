#include "cuvo/store/RecipesLocation.h"

#include "cuvo/platform/Text.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace cuvo::store::RecipesLocation {

namespace {

namespace fs = std::filesystem;

constexpr auto recipesDirVariable = "CUVO_RECIPES_DIR";
constexpr auto configKey = "recipes-dir";
// Configuration files are a few lines; a larger file is not ours.
constexpr std::streamsize maximumConfigBytes = 64 * 1024;

std::optional<std::string> nonEmpty(std::optional<std::string> value) {
    if (value && value->empty())
        return std::nullopt;
    return value;
}

fs::path homeFolder(const Environment& environment) {
    if (auto home = nonEmpty(environment("HOME")))
        return *home;
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return "/";
}

// "~" and "~/…" name the home folder; other paths stay as they are.
fs::path expandedHome(const std::string& value, const Environment& environment) {
    if (value == "~")
        return homeFolder(environment);
    if (value.starts_with("~/"))
        return homeFolder(environment) / value.substr(2);
    return value;
}

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
fs::path baseFolder(const Environment& environment, const std::string& variable,
                    const fs::path& defaultUnderHome) {
    if (auto value = nonEmpty(environment(variable)); value && fs::path(*value).is_absolute())
        return *value;
    return homeFolder(environment) / defaultUnderHome;
}

// The value of the last non-empty `recipes-dir` line of the configuration file.
std::optional<std::string> configuredValue(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string contents(static_cast<std::size_t>(maximumConfigBytes) + 1, '\0');
    in.read(contents.data(), maximumConfigBytes + 1);
    if (in.bad() || in.gcount() > maximumConfigBytes)
        return std::nullopt;
    contents.resize(static_cast<std::size_t>(in.gcount()));
    std::optional<std::string> result;
    for (const auto& rawLine : platform::Text::split(contents, "\n")) {
        std::string line = platform::Text::trimmedIncludingNewlines(rawLine);
        if (line.starts_with("\xEF\xBB\xBF")) // a byte order mark some editors write
            line = platform::Text::trimmed(line.substr(3));
        if (line.empty() || line.starts_with('#'))
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos ||
            platform::Text::trimmed(line.substr(0, equals)) != configKey)
            continue;
        if (auto value = nonEmpty(platform::Text::trimmed(line.substr(equals + 1))))
            result = std::move(value);
    }
    return result;
}

} // namespace

Environment processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    };
}

fs::path recipesDir(const std::optional<std::string>& flag, const Environment& environment) {
    if (auto value = nonEmpty(flag))
        return expandedHome(*value, environment);
    if (auto value = nonEmpty(environment(recipesDirVariable)))
        return expandedHome(*value, environment);
    const fs::path config = baseFolder(environment, "XDG_CONFIG_HOME", ".config");
    if (auto value = configuredValue(config / "cuvo" / "cuvo.conf")) {
        const fs::path path = expandedHome(*value, environment);
        return path.is_absolute() ? path : homeFolder(environment) / path;
    }
    return baseFolder(environment, "XDG_DATA_HOME", fs::path(".local") / "share") / "cuvo" /
           "recipes";
}

} // namespace cuvo::store::RecipesLocation
