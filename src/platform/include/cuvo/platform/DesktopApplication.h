#pragma once

// An application installed on the desktop, as its desktop entry describes it, and the command
// that opens a link or a file with it.

#include <optional>
#include <string>
#include <vector>

namespace cuvo::platform {

struct DesktopApplication {
    std::string id;                // "cuvo-save.desktop"
    std::string name;              // display name
    std::vector<std::string> exec; // the Exec line split into arguments, field codes still in them
    std::optional<std::string> icon;
    std::string file; // the desktop entry's path (for %k)

    // The default application for a content type ("x-scheme-handler/cuvo", "inode/directory") as
    // GIO resolves it: the defaults of the mimeapps.list files in all XDG places, then the
    // installed entries that list the type (as each applications folder's mimeinfo.cache, kept by
    // update-desktop-database, indexes them). Nothing when none is set or installed.
    // GIO reads the XDG folders (XDG_DATA_HOME, XDG_CONFIG_DIRS, …) once per process, at its
    // first use: changing those variables later in the same process changes nothing.
    static std::optional<DesktopApplication> defaultFor(const std::string& contentType);

    // The arguments that open `uri` (or an absolute local path) with this application, by the
    // Desktop Entry field codes: %u %U the URI; %f %F the local path of a file: URI, else the URI;
    // %i "--icon" and the icon (nothing without one); %c the name; %k the entry's file; %% a
    // "%". The deprecated codes (%d %D %n %N %v %m) and unknown ones are removed, and an argument
    // that was only field codes expanding to nothing goes. Each word of exec stays exactly one
    // argument: a link with blanks, quotes, "$" or ";" arrives whole and no shell reads it.
    // An Exec line without %u %U %f %F gets nothing appended, as the Desktop Entry format says:
    // such an application is started without the link.
    std::vector<std::string> commandFor(const std::string& uri) const;
};

} // namespace cuvo::platform
