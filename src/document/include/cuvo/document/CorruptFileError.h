#pragma once

#include <stdexcept>

namespace cuvo::document {

// A shared file that cannot be read: a PDF that does not open, or bytes that are no image.
class CorruptFileError : public std::runtime_error {
public:
    static constexpr const char* message =
        "The file couldn’t be opened because it isn’t in the correct format.";

    CorruptFileError() : std::runtime_error(message) {}
};

} // namespace cuvo::document
