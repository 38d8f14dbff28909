#pragma once

// The recipe photo of a web draft: downloaded with the page as referrer, shrunk, kept as JPEG.

#include "cuvo/model/RecipeDraft.h"

namespace cuvo::web::RecipeImageLoader {

// The longer side of a downloaded recipe photo.
inline constexpr int recipePhotoMaxPixelSize = 1600;

// Downloads the photo at `draft.imageURL` once, shrinks it and stores it as JPEG in
// `draft.imageData`. Never fails: a photo that cannot be loaded leaves the draft as it was.
// `timeoutSeconds` is for tests only; the system always uses the default.
void loadImage(model::RecipeDraft& draft, double timeoutSeconds = 30);

} // namespace cuvo::web::RecipeImageLoader
