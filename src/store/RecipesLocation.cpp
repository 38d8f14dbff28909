#include "cuvo/store/RecipesLocation.h"

namespace cuvo::store::RecipesLocation {

namespace {

namespace fs = std::filesystem;

constexpr auto recipesDirVariable = "CUVO_RECIPES_DIR";
constexpr auto configKey = "recipes-dir";

std::optional<std::string> nonEmpty(std::optional<std::string> value) {
    if (value && value->empty())
        return std::nullopt;
    return value;
}

// "~" and "~/…" name the home folder; other paths stay as they are.
fs::path expandedHome(const std::string& value, const Environment& environment) {
    if (value == "~")
        return ConfigFile::homeFolder(environment);
    if (value.starts_with("~/"))
        return ConfigFile::homeFolder(environment) / value.substr(2);
    return value;
}

} // namespace

Environment processEnvironment() {
    return ConfigFile::processEnvironment();
}

fs::path recipesDir(const std::optional<std::string>& flag, const Environment& environment) {
    if (auto value = nonEmpty(flag))
        return expandedHome(*value, environment);
    if (auto value = nonEmpty(environment(recipesDirVariable)))
        return expandedHome(*value, environment);
    if (auto value = ConfigFile::value(environment, configKey)) {
        const fs::path path = expandedHome(*value, environment);
        return path.is_absolute() ? path : ConfigFile::homeFolder(environment) / path;
    }
    return ConfigFile::baseFolder(environment, "XDG_DATA_HOME", fs::path(".local") / "share") /
           "cuvo" / "recipes";
}

} // namespace cuvo::store::RecipesLocation
