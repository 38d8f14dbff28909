#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace cuvo::model {

// The system's own import failures. what() is the message the user is shown.
class RecipeImportError : public std::runtime_error {
public:
    enum class Kind { badResponse, noRecipeFound, noTextFound, unsupportedFile };

    static RecipeImportError badResponse(std::int64_t statusCode);
    static RecipeImportError noRecipeFound();
    static RecipeImportError noTextFound();
    static RecipeImportError unsupportedFile();

    Kind kind() const { return kind_; }
    // The HTTP status of a badResponse; 0 for the other kinds.
    std::int64_t statusCode() const { return statusCode_; }

private:
    RecipeImportError(Kind kind, std::int64_t statusCode, const std::string& message)
        : std::runtime_error(message), kind_(kind), statusCode_(statusCode) {}
    Kind kind_;
    std::int64_t statusCode_;
};

} // namespace cuvo::model
