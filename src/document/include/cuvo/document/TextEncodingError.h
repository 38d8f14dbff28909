#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace cuvo::document {

// A shared text file whose bytes are not UTF-8: guessing another encoding would put wrong letters
// into the recipe without a word.
class TextEncodingError : public std::runtime_error {
public:
    static constexpr const char* message =
        "The file couldn’t be read because its text isn’t in UTF-8.";

    TextEncodingError() : std::runtime_error(message) {}
    // Names the file, for a read of several where the user must learn which one it was.
    explicit TextEncodingError(std::string_view fileName)
        : std::runtime_error("The file “" + std::string(fileName) +
                             "” couldn’t be read because its text isn’t in UTF-8.") {}
};

} // namespace cuvo::document
