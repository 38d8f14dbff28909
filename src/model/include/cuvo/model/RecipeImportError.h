#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace cuvo::model {

// The system's own import failures. what() is the message the user is shown.
class RecipeImportError : public std::runtime_error {
public:
    enum class Kind {
        badResponse,
        noRecipeFound,
        noTextFound,
        unsupportedFile,
        fileTooLarge,
        draftTooLarge,
    };

    static RecipeImportError badResponse(std::int64_t statusCode);
    static RecipeImportError noRecipeFound();
    // The same for a file (a PDF, a picture, a text file): its text holds no recipe.
    static RecipeImportError noRecipeFoundInFile();
    static RecipeImportError noTextFound();
    static RecipeImportError unsupportedFile();
    // A file of `size` bytes (nothing when unknown: it came through a pipe) over `limit` bytes,
    // refused before it was read.
    static RecipeImportError fileTooLarge(std::optional<std::uint64_t> size, std::uint64_t limit);

    // A draft holding `count` `what` ("ingredients", "steps", "bytes of text") over `limit`.
    static RecipeImportError draftTooLarge(std::size_t count, std::size_t limit,
                                           const std::string& what);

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
