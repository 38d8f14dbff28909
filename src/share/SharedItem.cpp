#include "cuvo/share/SharedItem.h"

#include "cuvo/platform/UniqueFd.h"
#include "cuvo/structuring/ImportFile.h"

#include <fcntl.h>
#include <filesystem>
#include <system_error>

namespace cuvo::share {

namespace {

platform::UniqueFd openForReading(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    return platform::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

bool SharedFile::isReadable() const {
    return static_cast<bool>(openForReading(path));
}

std::optional<platform::UTType> SharedFile::type() const {
    platform::UniqueFd file = openForReading(path);
    if (!file)
        return std::nullopt;
    try {
        return structuring::ImportFile::type(file.get(), fileName(path));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::optional<std::string> SharedFile::contents() const {
    platform::UniqueFd file = openForReading(path);
    if (!file)
        return std::nullopt;
    try {
        return structuring::ImportFile::read(file.get(), fileName(path)).data;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

} // namespace cuvo::share
