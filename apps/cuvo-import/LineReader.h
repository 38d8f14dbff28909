#pragma once

// The entries of a list, one a line, read from a file or standard input as they are asked for:
// a list of any length costs no more memory than a block and its longest line. A line ends at
// "\n" or "\r\n"; blank lines are passed over.

#include "cuvo/platform/UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>

namespace cuvo::apps {

class LineReader {
public:
    // Reads `descriptor`, which stays the caller's; `name` is how messages call it.
    LineReader(int descriptor, std::string name);
    // Opens `path` ("-": standard input). Throws std::runtime_error with the system's reason.
    static LineReader open(const std::string& path);

    // The next entry; nothing at the end. Throws std::runtime_error when reading fails.
    std::optional<std::string> next();
    // Up to `count` bytes from where reading stands, without consuming them.
    std::string_view head(std::size_t count);
    // Every byte not yet consumed.
    std::string rest();

private:
    LineReader(platform::UniqueFd file, std::string name);
    // Reads one more block onto the buffer; false at the end.
    bool fill();

    platform::UniqueFd owned_;
    int descriptor_;
    std::string name_;
    std::string buffer_;
    std::size_t start_ = 0; // where the unconsumed bytes of buffer_ begin
    bool ended_ = false;
};

} // namespace cuvo::apps
