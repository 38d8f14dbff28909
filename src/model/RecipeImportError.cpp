#include "cuvo/model/RecipeImportError.h"

namespace cuvo::model {

RecipeImportError RecipeImportError::badResponse(std::int64_t statusCode) {
    return {Kind::badResponse, statusCode,
            "The site responded with an error (HTTP " + std::to_string(statusCode) + ")."};
}

RecipeImportError RecipeImportError::noRecipeFound() {
    return {Kind::noRecipeFound, 0, "No recipe was found on this page."};
}

RecipeImportError RecipeImportError::noTextFound() {
    return {Kind::noTextFound, 0, "No text could be read from this file."};
}

RecipeImportError RecipeImportError::unsupportedFile() {
    return {Kind::unsupportedFile, 0, "Cuvo can import recipes from web pages, PDFs and images."};
}

} // namespace cuvo::model
