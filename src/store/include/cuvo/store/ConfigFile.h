#pragma once

// The configuration file, $XDG_CONFIG_HOME/cuvo/cuvo.conf (default ~/.config), and the folders it
// is found by. Its lines are "key = value"; lines starting with "#" are comments, blanks around
// the key and the value are ignored, the last line of a key with a non-empty value wins. A missing
// or unreadable file, or one over 64 KiB, is no configuration.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cuvo::store::ConfigFile {

// Looks up an environment variable; nothing when unset. Tests pass their own.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
Environment processEnvironment(); // std::getenv

// The home folder: HOME, else the user's entry in the password database. Empty values count as
// unset.
std::filesystem::path homeFolder(const Environment& environment);

// An XDG base folder: `variable` when it holds an absolute path (relative ones are ignored, as
// the base-directory rules say), else `defaultUnderHome` under the home folder.
std::filesystem::path baseFolder(const Environment& environment, const std::string& variable,
                                 const std::filesystem::path& defaultUnderHome);

// $XDG_CONFIG_HOME/cuvo/cuvo.conf.
std::filesystem::path location(const Environment& environment);

// The value of the last line of `key` with a non-empty value in a configuration's text.
std::optional<std::string> value(std::string_view text, std::string_view key);

// The same in the configuration file.
std::optional<std::string> value(const Environment& environment, std::string_view key);

} // namespace cuvo::store::ConfigFile
