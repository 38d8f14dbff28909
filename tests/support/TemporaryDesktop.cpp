#include "support/TemporaryDesktop.h"

#include "cuvo/platform/Process.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TemporaryDesktop::TemporaryDesktop() {
    static std::atomic<int> counter = 0;
    folder_ = fs::temp_directory_path() /
              ("cuvo-desktop-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data" / "applications");
    fs::create_directories(folder_ / "config");
    fs::create_directories(folder_ / "runtime");
    fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

TemporaryDesktop::~TemporaryDesktop() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

fs::path TemporaryDesktop::installApplication(const std::string& id,
                                              const std::string& keys) const {
    const auto path = folder_ / "data" / "applications" / id;
    writeFile(path, "[Desktop Entry]\nType=Application\n" + keys +
                        (keys.empty() || keys.ends_with('\n') ? "" : "\n"));
    return path;
}

void TemporaryDesktop::indexApplications() const {
    cuvo::platform::Process::Options options;
    options.arguments = {"update-desktop-database", (folder_ / "data" / "applications").string()};
    options.searchPath = true;
    cuvo::platform::Process indexer(options);
    const auto exit =
        indexer.waitUntil(cuvo::platform::Process::Clock::now() + std::chrono::seconds(60));
    if (!exit || exit->code != 0)
        throw std::runtime_error("update-desktop-database failed");
}

void TemporaryDesktop::setDefault(const std::string& contentType, const std::string& id) const {
    const auto path = folder_ / "config" / "mimeapps.list";
    std::string lines = readFile(path);
    if (lines.empty())
        lines = "[Default Applications]\n";
    std::string kept;
    std::size_t start = 0;
    while (start < lines.size()) {
        auto end = lines.find('\n', start);
        end = end == std::string::npos ? lines.size() : end + 1;
        const auto line = lines.substr(start, end - start);
        if (!line.starts_with(contentType + "="))
            kept += line;
        start = end;
    }
    writeFile(path, kept + contentType + "=" + id + "\n");
}

fs::path TemporaryDesktop::script(const std::string& name, const std::string& body) const {
    const auto path = folder_ / name;
    writeFile(path, "#!/bin/sh\ncd '" + folder_.string() + "' || exit 99\n" + body);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

void TemporaryDesktop::setDataFolders(const std::vector<fs::path>& folders) {
    dataFolders_ = folders;
}

std::map<std::string, std::optional<std::string>> TemporaryDesktop::variables() const {
    // Without folders of the test's own, one that does not exist: no application or default of
    // the machine may answer.
    std::string dataFolders;
    for (const auto& folder : dataFolders_)
        dataFolders += (dataFolders.empty() ? "" : ":") + folder.string();
    if (dataFolders.empty())
        dataFolders = (folder_ / "no-system-data").string();
    return {
        {"XDG_DATA_HOME", (folder_ / "data").string()},
        {"XDG_CONFIG_HOME", (folder_ / "config").string()},
        {"XDG_DATA_DIRS", dataFolders},
        {"XDG_CONFIG_DIRS", (folder_ / "no-system-config").string()},
        {"XDG_CURRENT_DESKTOP", std::nullopt},
        {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
    };
}

std::vector<std::string> TemporaryDesktop::environment() const {
    return environmentWith(variables());
}

void TemporaryDesktop::applyToThisProcess() const {
    for (const auto& [name, value] : variables()) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

} // namespace testing_support
