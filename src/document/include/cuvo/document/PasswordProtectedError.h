#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace cuvo::document {

// A shared PDF locked by a password: the file is fine, but the importer has no way to ask for it.
class PasswordProtectedError : public std::runtime_error {
public:
    static constexpr const char* message = "This PDF is protected by a password.";

    PasswordProtectedError() : std::runtime_error(message) {}
    // Names the file, for a read of several where the user must learn which one it was.
    explicit PasswordProtectedError(std::string_view fileName)
        : std::runtime_error("The PDF “" + std::string(fileName) +
                             "” is protected by a password.") {}
};

} // namespace cuvo::document
