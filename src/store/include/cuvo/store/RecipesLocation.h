#pragma once

// Where the recipe folder is: the command line, the environment, the configuration file, or
// the default under the user's data folder.

#include "cuvo/store/ConfigFile.h"

#include <filesystem>
#include <optional>
#include <string>

namespace cuvo::store::RecipesLocation {

// Looks up an environment variable; nothing when unset. Tests pass their own.
using Environment = ConfigFile::Environment;
Environment processEnvironment(); // std::getenv

// Where recipes go, the first that applies: `flag` (--recipes-dir), CUVO_RECIPES_DIR, the last
// `recipes-dir=` line of $XDG_CONFIG_HOME/cuvo/cuvo.conf (default ~/.config; lines starting
// with "#" are comments, blanks around the key and the value are ignored, a relative value is
// taken from the home folder), $XDG_DATA_HOME/cuvo/recipes (default ~/.local/share). A leading
// "~/" (or a lone "~") is the home folder: HOME, else the user's entry in the password
// database. Relative XDG_* values are ignored, as the base-directory rules say. A missing or
// unreadable configuration file is no configuration. Empty values count as unset, in the
// environment and in the configuration file alike.
std::filesystem::path recipesDir(const std::optional<std::string>& flag,
                                 const Environment& environment);

} // namespace cuvo::store::RecipesLocation
