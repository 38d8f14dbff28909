#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace cuvo::document {

// A shared file that cannot be read: a PDF that does not open, or bytes that are no image.
class CorruptFileError : public std::runtime_error {
public:
    static constexpr const char* message =
        "The file couldn’t be opened because it isn’t in the correct format.";

    CorruptFileError() : std::runtime_error(message) {}
    // Names the file, for a read of several where the user must learn which one it was.
    explicit CorruptFileError(std::string_view fileName)
        : std::runtime_error("The file “" + std::string(fileName) +
                             "” couldn’t be opened because it isn’t in the correct format.") {}
};

} // namespace cuvo::document
