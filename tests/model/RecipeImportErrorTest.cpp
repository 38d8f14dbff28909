/*
 * Checks the text that each RecipeImportError factory gives through what(), and that this text
 * survives being caught as a plain std::exception. The first test walks a table of errors and
 * their expected messages. The second throws one error and reads it back through the base class.
 */
#include "cuvo/model/RecipeImportError.h"

#include <gtest/gtest.h>

using namespace cuvo;

// badResponse puts any code into the text as it is, including 0 and -1. The fileTooLarge rows fix
// how sizes are shown: 2,000,000,000 bytes reads as 2.0 GB, 300,000,000 as 300 MB, and 200,000,001
// as 201 MB, so the shown size is rounded up. With no known size, only the limit appears.
TEST(RecipeImportError, MessagesAreTheUsersText) {
    struct Case {
        model::RecipeImportError error;
        const char* message;
    };
    const Case cases[] = {
        {model::RecipeImportError::badResponse(404),
         "The site responded with an error (HTTP 404)."},
        {model::RecipeImportError::badResponse(0), "The site responded with an error (HTTP 0)."},
        {model::RecipeImportError::badResponse(-1), "The site responded with an error (HTTP -1)."},
        {model::RecipeImportError::noRecipeFound(), "No recipe was found on this page."},
        {model::RecipeImportError::noTextFound(), "No text could be read from this file."},
        {model::RecipeImportError::unsupportedFile(),
         "Cuvo can import recipes from web pages, PDFs, images and text files."},
        // Decimal units as file managers show them; a size just over the limit never reads as
        // the limit.
        {model::RecipeImportError::fileTooLarge(2'000'000'000, 200'000'000),
         "This file is too large to import (2.0 GB; the limit is 200 MB)."},
        {model::RecipeImportError::fileTooLarge(300'000'000, 200'000'000),
         "This file is too large to import (300 MB; the limit is 200 MB)."},
        {model::RecipeImportError::fileTooLarge(200'000'001, 200'000'000),
         "This file is too large to import (201 MB; the limit is 200 MB)."},
        {model::RecipeImportError::fileTooLarge(std::nullopt, 200'000'000),
         "This file is too large to import (the limit is 200 MB)."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.error.what(), c.message);
}

// Catching by std::exception reference checks that what() is reached through the base class, so a
// handler that knows nothing of RecipeImportError still shows the user's text.
TEST(RecipeImportError, GenericErrorPathShowsTheMessage) {
    try {
        throw model::RecipeImportError::noTextFound();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "No text could be read from this file.");
    }
}
