/*
 * Finds and reads the program's configuration file, a text file of "key = value" lines. The
 * environment is passed in as a callable from a variable's name to its value, so the file's place
 * can be worked out from a given environment as well as from the process's own. The file lives at
 * the XDG config folder (or home/.config) under cuvo/cuvo.conf, and value() reads it whole before
 * looking a key up in its text.
 */
#include "cuvo/store/ConfigFile.h"

#include "cuvo/platform/Text.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace cuvo::store::ConfigFile {

namespace {

namespace fs = std::filesystem;

// Configuration files are a few lines; a larger file is not ours.
constexpr std::streamsize maximumConfigBytes = 64 * 1024;

// An empty value counts as unset, so HOME="" falls back to the password entry just as an absent
// HOME does.
std::optional<std::string> nonEmpty(std::optional<std::string> value) {
    if (value && value->empty())
        return std::nullopt;
    return value;
}

// The whole file; nothing when it cannot be read or is too large.
std::optional<std::string> contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte more than the limit is read so that an oversized file shows itself: a 65,537-byte
    // file gives a gcount of 65,537, which is over the limit, and so nothing.
    std::string text(static_cast<std::size_t>(maximumConfigBytes) + 1, '\0');
    in.read(text.data(), maximumConfigBytes + 1);
    if (in.bad() || in.gcount() > maximumConfigBytes)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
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

fs::path homeFolder(const Environment& environment) {
    if (auto home = nonEmpty(environment("HOME")))
        return *home;
    // Reached when HOME is unset or empty; the home folder then comes from the user's password
    // entry, and "/" when that lookup fails.
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return "/";
}

fs::path baseFolder(const Environment& environment, const std::string& variable,
                    const fs::path& defaultUnderHome) {
    // A relative value is ignored: XDG_CONFIG_HOME="conf" gives home/.config.
    if (auto value = nonEmpty(environment(variable)); value && fs::path(*value).is_absolute())
        return *value;
    return homeFolder(environment) / defaultUnderHome;
}

fs::path location(const Environment& environment) {
    return baseFolder(environment, "XDG_CONFIG_HOME", ".config") / "cuvo" / "cuvo.conf";
}

// Lines without "=" and "#" comments are skipped. A later line for the key overrides an earlier
// one, so "a=1\na=2" gives "2", while a line "a=" with no value keeps the earlier value.
std::optional<std::string> value(std::string_view text, std::string_view key) {
    std::optional<std::string> result;
    for (const auto& rawLine : platform::Text::split(text, "\n")) {
        std::string line = platform::Text::trimmedIncludingNewlines(rawLine);
        if (line.starts_with("\xEF\xBB\xBF")) // a byte order mark some editors write
            line = platform::Text::trimmed(line.substr(3));
        if (line.empty() || line.starts_with('#'))
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos || platform::Text::trimmed(line.substr(0, equals)) != key)
            continue;
        if (auto found = nonEmpty(platform::Text::trimmed(line.substr(equals + 1))))
            result = std::move(found);
    }
    return result;
}

std::optional<std::string> value(const Environment& environment, std::string_view key) {
    const std::optional<std::string> text = contents(location(environment));
    if (!text)
        return std::nullopt;
    return value(*text, key);
}

} // namespace cuvo::store::ConfigFile
