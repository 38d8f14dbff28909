#include "cuvo/platform/RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace cuvo::platform::RuntimeFolder {

namespace {

// `folder`, made private to this user when missing; nothing when it is not a folder that only
// this user owns and enters.
std::optional<std::filesystem::path> privateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0)
        return std::nullopt;
    return folder;
}

} // namespace

std::optional<std::filesystem::path> within(const std::filesystem::path& base) {
    return privateFolder(base / "cuvo");
}

std::optional<std::filesystem::path> path() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && std::filesystem::path(runtime).is_absolute())
        return within(runtime);
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        return std::nullopt;
    return privateFolder(temporary / ("cuvo-" + std::to_string(::geteuid())));
}

} // namespace cuvo::platform::RuntimeFolder
