#pragma once

// A desktop of a test's own: XDG data and configuration homes and a runtime folder (where the
// sheet's receipts go) in a temporary folder, and no system folders, so that only the
// applications a test installs there open anything.
//
//     testing_support::TemporaryDesktop desktop;
//     auto handler = desktop.script("handler", "printf '%s' \"$1\" > received\n");
//     desktop.installApplication("cuvo-test.desktop", "Name=Test\nExec=" + handler.string() +
//                                " %u\nMimeType=x-scheme-handler/cuvo;\n");
//     desktop.setDefault("x-scheme-handler/cuvo", "cuvo-test.desktop");
//     ... run a program with desktop.environment() ...
//
// GIO reads the XDG variables once per process: a configuration takes effect in a process that
// starts with it (a child given environment(), or a process of its own that calls
// applyToThisProcess() before anything looks up an application).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class TemporaryDesktop {
public:
    TemporaryDesktop();
    ~TemporaryDesktop(); // removes the folder
    TemporaryDesktop(const TemporaryDesktop&) = delete;
    TemporaryDesktop& operator=(const TemporaryDesktop&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    // Installs applications/`id` in the data home: "[Desktop Entry]", "Type=Application", then
    // `keys` (lines "Key=value"). Its path.
    std::filesystem::path installApplication(const std::string& id, const std::string& keys) const;
    // Indexes the installed applications by the types they list (mimeinfo.cache, written by
    // update-desktop-database as package installation does): without the index only defaults
    // named in mimeapps.list are found.
    void indexApplications() const;
    // Names `id` the default application for `contentType` in the configuration home's
    // mimeapps.list (a later call for the same type replaces it).
    void setDefault(const std::string& contentType, const std::string& id) const;
    // An executable /bin/sh script in the folder that runs `body` in the folder; its path.
    std::filesystem::path script(const std::string& name, const std::string& body) const;

    // Puts `folders` in XDG_DATA_DIRS, in order, in place of the machine's: system-wide data
    // folders of the test's own, such as an installed tree's share.
    void setDataFolders(const std::vector<std::filesystem::path>& folders);

    // The variables that make a process use this desktop: each one's value, or nothing when it
    // is removed.
    std::map<std::string, std::optional<std::string>> variables() const;
    // This process's environment with the XDG folders pointed here and XDG_CURRENT_DESKTOP
    // removed: for a child.
    std::vector<std::string> environment() const;
    // The same variables set in this process.
    void applyToThisProcess() const;

private:
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> dataFolders_;
};

} // namespace testing_support
