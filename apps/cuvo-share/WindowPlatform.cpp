#include "WindowPlatform.h"

#include "cuvo/platform/Text.h"

#include <QLibraryInfo>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>
#include <wayland-client-core.h>
#include <xcb/xcb.h>

namespace fs = std::filesystem;
using namespace cuvo;

namespace WindowPlatform {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

bool xOpens(const std::optional<std::string>& display) {
    xcb_connection_t* connection = xcb_connect(display ? display->c_str() : nullptr, nullptr);
    const bool opens = connection && xcb_connection_has_error(connection) == 0;
    // An xcb connection, even a failed one, is released with xcb_disconnect.
    xcb_disconnect(connection);
    return opens;
}

bool waylandOpens(const std::optional<std::string>& display) {
    wl_display* connection = wl_display_connect(display ? display->c_str() : nullptr);
    if (!connection)
        return false;
    wl_display_disconnect(connection);
    return true;
}

// Whether a platform plugin for `base` ("xcb", "wayland", "offscreen") is where Qt looks:
// its library is named libq<base>…, as libqwayland-generic.so for "wayland".
bool pluginInstalled(const std::string& base) {
    std::vector<fs::path> folders;
    if (auto path = variable("QT_QPA_PLATFORM_PLUGIN_PATH"))
        folders.emplace_back(*path);
    if (auto paths = variable("QT_PLUGIN_PATH"))
        for (const std::string& path : platform::Text::split(*paths, ":"))
            folders.push_back(fs::path(path) / "platforms");
    folders.push_back(fs::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) /
                      "platforms");
    const std::string prefix = "libq" + base;
    for (const fs::path& folder : folders) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix) && name.ends_with(".so"))
                return true;
        }
    }
    return false;
}

std::string named(const std::optional<std::string>& display, const char* fallback) {
    return display ? *display : fallback;
}

// Why the window cannot go on `base`; nothing when it can.
std::optional<std::string> problemWith(const std::string& base, const std::optional<std::string>& x,
                                       const std::optional<std::string>& wayland) {
    if (base.starts_with("wayland")) {
        const std::string display = "the Wayland display " + named(wayland, "wayland-0");
        if (!pluginInstalled(base))
            return "Qt's Wayland support for " + display + " is not installed";
        if (!waylandOpens(wayland))
            return "couldn't connect to " + display;
        return std::nullopt;
    }
    if (!pluginInstalled(base))
        return "Qt's " + base + " platform is not installed";
    if (base == "xcb" && !xOpens(x))
        return "couldn't open the display " + named(x, "(none)");
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems)
        text += (text.empty() ? "" : " and ") + problem;
    return text;
}

} // namespace

std::variant<Usable, Unusable> find() {
    const auto x = variable("DISPLAY");
    const auto wayland = variable("WAYLAND_DISPLAY");
    if (!x && !wayland)
        return Unusable{};
    // The user's own choice, as Qt would read it: entries tried in order, with options after ':'.
    std::vector<std::string> entries;
    if (auto chosen = variable("QT_QPA_PLATFORM"))
        entries = platform::Text::split(*chosen, ";");
    else {
        if (wayland)
            entries.push_back("wayland");
        if (x)
            entries.push_back("xcb");
    }
    std::vector<std::string> problems;
    for (const std::string& entry : entries) {
        if (entry.empty())
            continue;
        if (auto problem = problemWith(entry.substr(0, entry.find(':')), x, wayland))
            problems.push_back(std::move(*problem));
        else
            return Usable{entry};
    }
    return Unusable{joined(problems)};
}

} // namespace WindowPlatform
