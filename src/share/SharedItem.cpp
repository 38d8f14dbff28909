#include "cuvo/share/SharedItem.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace cuvo::share {

namespace {

// Enough of a file's start to tell its type from its bytes.
constexpr std::size_t typeSniffBytes = 64 * 1024;

} // namespace

bool SharedFile::isReadable() const {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) &&
           std::ifstream(path, std::ios::binary).is_open();
}

std::optional<platform::UTType> SharedFile::type() const {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string start(typeSniffBytes, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (in.bad())
        return std::nullopt;
    start.resize(static_cast<std::size_t>(in.gcount()));
    return platform::UTType::ofFile(start, std::filesystem::path(path).filename().string());
}

std::optional<std::string> SharedFile::contents() const {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace cuvo::share
