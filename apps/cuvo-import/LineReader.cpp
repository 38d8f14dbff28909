/*
 * Keeps one buffer with a start offset marking what has been consumed. fill appends one 64 KiB
 * block at a time, dropping the consumed bytes first. next scans the buffer for lines, head peeks
 * without moving the offset, and rest drains everything. A descriptor opened by path is owned
 * through owned_; standard input is only borrowed.
 */
#include "LineReader.h"

#include "cuvo/platform/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace cuvo::apps {

namespace {

constexpr std::size_t blockSize = 1 << 16;
constexpr std::string_view standardInputName = "-";

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r\f\v") == std::string_view::npos;
}

} // namespace

LineReader::LineReader(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {}

// owned_ is declared before descriptor_, so it is initialised first and get() already sees the
// moved-in descriptor.
LineReader::LineReader(platform::UniqueFd file, std::string name)
    : owned_(std::move(file)), descriptor_(owned_.get()), name_(std::move(name)) {}

LineReader LineReader::open(const std::string& path) {
    if (path == standardInputName)
        return LineReader(STDIN_FILENO, "standard input");
    platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        throw std::runtime_error("cannot read " + path + ": " +
                                 platform::SystemError::message(errno));
    return LineReader(std::move(file), path);
}

bool LineReader::fill() {
    if (ended_)
        return false;
    // Dropping consumed bytes before growing keeps memory near one block plus the longest line; it
    // also moves data, so a string_view returned by head is invalid after any later fill.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    char block[blockSize];
    for (;;) {
        const ssize_t count = ::read(descriptor_, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw std::runtime_error("cannot read " + name_ + ": " +
                                     platform::SystemError::message(errno));
        if (count == 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(block, static_cast<std::size_t>(count));
        return true;
    }
}

std::optional<std::string> LineReader::next() {
    for (;;) {
        std::size_t end = buffer_.find('\n', start_);
        while (end == std::string::npos) {
            // Only the new bytes are searched again: fill erases the consumed prefix and sets
            // start_ to 0, so start_ + searched is the first byte just appended.
            const std::size_t searched = buffer_.size() - start_;
            if (!fill()) {
                if (start_ == buffer_.size())
                    return std::nullopt;
                end = buffer_.size(); // a last line without its end
                break;
            }
            end = buffer_.find('\n', start_ + searched);
        }
        std::string_view line = std::string_view(buffer_).substr(start_, end - start_);
        // min keeps start_ within the buffer for a last line without "\n", whose end is already
        // buffer_.size().
        start_ = std::min(end + 1, buffer_.size());
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!isBlank(line))
            return std::string(line);
    }
}

std::string_view LineReader::head(std::size_t count) {
    while (buffer_.size() - start_ < count && fill()) {
    }
    return std::string_view(buffer_).substr(start_, count);
}

std::string LineReader::rest() {
    while (fill()) {
    }
    std::string bytes = buffer_.substr(start_);
    buffer_.clear();
    start_ = 0;
    return bytes;
}

} // namespace cuvo::apps
