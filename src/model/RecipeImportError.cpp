#include "cuvo/model/RecipeImportError.h"

#include <cmath>
#include <cstdio>

namespace cuvo::model {

namespace {

constexpr double bytesPerMegabyte = 1e6;
constexpr double bytesPerGigabyte = 1e9;

// A file size as a file manager shows it, in decimal units: "300 MB", "2.1 GB". Megabytes are
// rounded up, so that a size just over a limit never reads as the limit itself.
std::string sizeText(std::uint64_t bytes) {
    char text[32];
    const auto value = static_cast<double>(bytes);
    if (value < bytesPerGigabyte)
        std::snprintf(text, sizeof text, "%.0f MB", std::ceil(value / bytesPerMegabyte));
    else
        std::snprintf(text, sizeof text, "%.1f GB", value / bytesPerGigabyte);
    return text;
}

} // namespace

RecipeImportError RecipeImportError::badResponse(std::int64_t statusCode) {
    return {Kind::badResponse, statusCode,
            "The site responded with an error (HTTP " + std::to_string(statusCode) + ")."};
}

RecipeImportError RecipeImportError::noRecipeFound() {
    return {Kind::noRecipeFound, 0, "No recipe was found on this page."};
}

RecipeImportError RecipeImportError::noRecipeFoundInFile() {
    return {Kind::noRecipeFound, 0, "No recipe was found in this file."};
}

RecipeImportError RecipeImportError::noTextFound() {
    return {Kind::noTextFound, 0, "No text could be read from this file."};
}

RecipeImportError RecipeImportError::unsupportedFile() {
    return {Kind::unsupportedFile, 0,
            "Cuvo can import recipes from web pages, PDFs, images and text files."};
}

RecipeImportError RecipeImportError::fileTooLarge(std::optional<std::uint64_t> size,
                                                  std::uint64_t limit) {
    const std::string known = size ? sizeText(*size) + "; " : "";
    return {Kind::fileTooLarge, 0,
            "This file is too large to import (" + known + "the limit is " + sizeText(limit) +
                ")."};
}

RecipeImportError RecipeImportError::draftTooLarge(std::size_t count, std::size_t limit,
                                                   const std::string& what) {
    return {Kind::draftTooLarge, 0,
            "This is too large to be a recipe (" + std::to_string(count) + " " + what +
                "; a recipe holds at most " + std::to_string(limit) + ")."};
}

} // namespace cuvo::model
