#include "InputFile.h"

#include "cuvo/import/ImportFile.h"
#include "cuvo/platform/PageEncoding.h"
#include "cuvo/platform/SystemError.h"
#include "cuvo/platform/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace cuvo::apps::InputFile {

namespace {

std::runtime_error failure(const std::string& path, int error) {
    const std::string name = path == standardInput ? "standard input" : path;
    return std::runtime_error("cannot read " + name + ": " + platform::SystemError::message(error));
}

// The file at `path` opened for reading; nothing for standard input, which is read where it is.
platform::UniqueFd opened(const std::string& path) {
    platform::UniqueFd file;
    if (path != standardInput) {
        file.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file)
            throw failure(path, errno);
    }
    return file;
}

} // namespace

std::string read(const std::string& path) {
    platform::UniqueFd file = opened(path);
    const int descriptor = file ? file.get() : STDIN_FILENO;
    std::string bytes;
    char buffer[1 << 16];
    while (true) {
        ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw failure(path, errno);
        }
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

document::DocumentFile document(const std::string& path) {
    platform::UniqueFd file = opened(path);
    const int descriptor = file ? file.get() : STDIN_FILENO;
    // Standard input has no name to give a hint.
    const std::string name = file ? std::filesystem::path(path).filename().string() : std::string();
    try {
        document::DocumentFile read = import::ImportFile::read(descriptor, name);
        read.name = file ? path : "standard input";
        return read;
    } catch (const std::system_error& error) {
        throw failure(path, error.code().value());
    }
}

std::vector<document::DocumentFile> documents(const std::vector<std::string>& paths) {
    std::vector<document::DocumentFile> files;
    for (const std::string& path : paths)
        files.push_back(document(path));
    return files;
}

std::string page(const std::string& path) {
    return platform::PageEncoding::textOf(read(path));
}

} // namespace cuvo::apps::InputFile
