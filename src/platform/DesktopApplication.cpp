#include "cuvo/platform/DesktopApplication.h"

#include "GLibPointer.h"

#include <gio/gdesktopappinfo.h>

namespace cuvo::platform {

namespace {

std::string text(const char* value) {
    return value ? value : "";
}

// What the field codes stand for: the link itself, and the local path for a file.
struct Target {
    std::string uri;
    std::string path; // the local path of a file, else the URI
};

Target targetOf(const std::string& uriOrPath) {
    if (uriOrPath.starts_with('/')) {
        GLibPointer<gchar> uri(g_filename_to_uri(uriOrPath.c_str(), nullptr, nullptr));
        return {uri ? uri.get() : uriOrPath, uriOrPath};
    }
    gchar* host = nullptr;
    GLibPointer<gchar> path(g_filename_from_uri(uriOrPath.c_str(), &host, nullptr));
    GLibPointer<gchar> hostOwner(host);
    // A file on another machine has no local path here.
    if (path && (!host || std::string_view(host) == "localhost"))
        return {uriOrPath, path.get()};
    return {uriOrPath, uriOrPath};
}

} // namespace

std::optional<DesktopApplication> DesktopApplication::defaultFor(const std::string& contentType) {
    GLibPointer<GAppInfo> info(g_app_info_get_default_for_type(contentType.c_str(), FALSE));
    if (!info || !G_IS_DESKTOP_APP_INFO(info.get()))
        return std::nullopt;
    auto* entry = G_DESKTOP_APP_INFO(info.get());

    DesktopApplication application;
    application.id = text(g_app_info_get_id(info.get()));
    application.name = text(g_app_info_get_name(info.get()));
    application.file = text(g_desktop_app_info_get_filename(entry));
    GLibPointer<gchar> icon(g_desktop_app_info_get_string(entry, G_KEY_FILE_DESKTOP_KEY_ICON));
    if (icon && *icon)
        application.icon = icon.get();
    // The Exec value with the key file's escapes undone; its quoting is the shell's double
    // quoting, which GLib's own launcher reads with the same function.
    const char* line = g_app_info_get_commandline(info.get());
    gchar** words = nullptr;
    if (line && g_shell_parse_argv(line, nullptr, &words, nullptr)) {
        GLibPointer<gchar*> owner(words);
        for (gchar** word = words; *word; ++word)
            application.exec.emplace_back(*word);
    }
    return application;
}

std::vector<std::string> DesktopApplication::commandFor(const std::string& uri) const {
    const Target target = targetOf(uri);
    std::vector<std::string> arguments;
    for (const auto& word : exec) {
        if (word == "%i") {
            if (icon && !icon->empty()) {
                arguments.emplace_back("--icon");
                arguments.push_back(*icon);
            }
            continue;
        }
        std::string argument;
        bool literal = false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%' || i + 1 == word.size()) {
                argument += word[i];
                literal = true;
                continue;
            }
            switch (word[++i]) {
            case 'u':
            case 'U':
                argument += target.uri;
                break;
            case 'f':
            case 'F':
                argument += target.path;
                break;
            case 'i':
                argument += icon.value_or("");
                break;
            case 'c':
                argument += name;
                break;
            case 'k':
                argument += file;
                break;
            case '%':
                argument += '%';
                literal = true;
                break;
            default: // deprecated or unknown: removed
                break;
            }
        }
        if (literal || !argument.empty())
            arguments.push_back(std::move(argument));
    }
    return arguments;
}

} // namespace cuvo::platform
