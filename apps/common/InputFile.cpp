#include "InputFile.h"

#include "cuvo/platform/SystemError.h"
#include "cuvo/platform/Text.h"
#include "cuvo/platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace cuvo::apps::InputFile {

std::string read(const std::string& path) {
    const bool isStandardInput = path == standardInput;
    auto failure = [&](int error) {
        std::string name = isStandardInput ? "standard input" : path;
        return std::runtime_error("cannot read " + name + ": " +
                                  platform::SystemError::message(error));
    };
    platform::UniqueFd file;
    if (!isStandardInput) {
        file.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file)
            throw failure(errno);
    }
    const int descriptor = isStandardInput ? STDIN_FILENO : file.get();
    std::string bytes;
    char buffer[1 << 16];
    while (true) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw failure(errno);
        }
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

std::string text(const std::string& path) {
    return platform::Text::fromBytes(read(path));
}

platform::UTType type(std::string_view bytes, const std::string& path) {
    if (path == standardInput)
        return platform::UTType::ofFile(bytes);
    return platform::UTType::ofFile(bytes, std::filesystem::path(path).filename().string());
}

} // namespace cuvo::apps::InputFile
