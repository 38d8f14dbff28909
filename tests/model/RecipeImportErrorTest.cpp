#include "model/RecipeImportError.h"

#include <gtest/gtest.h>

TEST(RecipeImportError, MessagesAreTheUsersText) {
    struct Case {
        RecipeImportError error;
        const char* message;
    };
    const Case cases[] = {
        {RecipeImportError::badResponse(404), "The site responded with an error (HTTP 404)."},
        {RecipeImportError::badResponse(0), "The site responded with an error (HTTP 0)."},
        {RecipeImportError::badResponse(-1), "The site responded with an error (HTTP -1)."},
        {RecipeImportError::noRecipeFound(), "No recipe was found on this page."},
        {RecipeImportError::noTextFound(), "No text could be read from this file."},
        {RecipeImportError::unsupportedFile(),
         "Cuvo can import recipes from web pages, PDFs and images."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.error.what(), c.message);
}

TEST(RecipeImportError, GenericErrorPathShowsTheMessage) {
    try {
        throw RecipeImportError::noTextFound();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "No text could be read from this file.");
    }
}
