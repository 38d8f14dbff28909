#include "cuvo/import/ImportFile.h"

#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Text.h"
#include "cuvo/platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace cuvo::import::ImportFile {

namespace {

// File name extensions, lower case, of text files: plain text and Markdown.
constexpr std::string_view textExtensions[] = {"txt", "text", "md", "markdown"};
static_assert(platform::Text::hasNoEmptyWord(textExtensions));

// Reading goes on in pieces of this size.
constexpr std::size_t chunkSize = 1 << 20;

bool namesText(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos)
        return false;
    const std::string extension = platform::Text::asciiLowercased(fileName.substr(dot + 1));
    return std::ranges::find(textExtensions, extension) != std::ranges::end(textExtensions);
}

// Appends up to `count` bytes from `descriptor` to `bytes`; false at the end of the file.
bool readMore(int descriptor, std::string& bytes, std::size_t count) {
    const std::size_t start = bytes.size();
    bytes.resize(start + count);
    ssize_t got;
    do
        got = ::read(descriptor, bytes.data() + start, count);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int error = errno;
        bytes.resize(start);
        throw std::system_error(error, std::generic_category());
    }
    bytes.resize(start + static_cast<std::size_t>(got));
    return got > 0;
}

// The file's size when it is a regular file; pipes and devices do not tell.
std::optional<std::uint64_t> sizeOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

// The file's size as sizeOf gives it; throws RecipeImportError::fileTooLarge when it is over the
// limit.
std::optional<std::uint64_t> checkedSize(int descriptor) {
    const std::optional<std::uint64_t> size = sizeOf(descriptor);
    if (size && *size > sizeLimit)
        throw model::RecipeImportError::fileTooLarge(size, sizeLimit);
    return size;
}

// Whether the importer takes the file and its bytes show it.
bool isWorthReading(const platform::UTType& type, std::string_view head) {
    if (type == platform::UTType::plainText)
        return true;
    return (type.conforms(platform::UTType::pdf) || type.conforms(platform::UTType::image)) &&
           platform::UTType::ofFile(head) == type;
}

// The file at `path`, opened for reading; throws std::system_error when it cannot be opened. A
// folder opens but cannot be read: it fails on its first read.
platform::UniqueFd opened(const std::string& path) {
    platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        throw std::system_error(errno, std::generic_category());
    return file;
}

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The file's first headSize bytes, or all of it when it is shorter.
std::string headOf(int descriptor) {
    std::string head;
    while (head.size() < headSize && readMore(descriptor, head, headSize - head.size())) {
    }
    return head;
}

} // namespace

platform::UTType type(std::string_view head, std::string_view fileName) {
    if (platform::UTType shown = platform::UTType::ofFile(head); shown != platform::UTType::data)
        return shown;
    if (namesText(fileName))
        return platform::UTType::plainText;
    return platform::UTType::ofFile(head, fileName);
}

platform::UTType type(int descriptor, std::string_view fileName) {
    return type(headOf(descriptor), fileName);
}

bool isReadable(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           static_cast<bool>(platform::UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

platform::UTType type(const std::string& path) {
    return type(opened(path).get(), fileNameOf(path));
}

void checkSize(int descriptor) {
    checkedSize(descriptor);
}

document::DocumentFile read(int descriptor, std::string_view fileName) {
    const std::optional<std::uint64_t> size = checkedSize(descriptor);

    std::string bytes = headOf(descriptor);
    document::DocumentFile file{{}, type(bytes, fileName), std::string(fileName)};
    if (!isWorthReading(file.type, bytes))
        return file;

    // Room for the whole file and the last read, which finds its end: the bytes are never moved.
    if (size)
        bytes.reserve(static_cast<std::size_t>(*size) + chunkSize);
    while (readMore(descriptor, bytes, chunkSize)) {
        // A file that grows while it is read, or a pipe, is held to the same limit.
        if (bytes.size() > sizeLimit)
            throw model::RecipeImportError::fileTooLarge(std::nullopt, sizeLimit);
    }
    file.data = std::move(bytes);
    return file;
}

document::DocumentFile read(const std::string& path) {
    return read(opened(path).get(), fileNameOf(path));
}

} // namespace cuvo::import::ImportFile
