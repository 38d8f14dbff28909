#pragma once

// The recipe photo of a web draft: downloaded with the page as referrer, shrunk, kept as JPEG.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/NetworkAddress.h"

namespace cuvo::web::RecipeImageLoader {

// The longer side of a downloaded recipe photo.
inline constexpr int recipePhotoMaxPixelSize = 1600;

struct Options {
    // For tests only; the system always uses the default.
    double timeoutSeconds = 30;
    // Refuses a photo at an address on the user's own network (platform::Http::GetOptions::
    // refuseLocalNetwork): the draft stays without a photo then.
    bool refuseLocalNetwork = false;
    // Which addresses count as the user's own network when they are refused; empty:
    // platform::NetworkAddress::isLocalNetwork. Tests only.
    platform::NetworkAddress::Rule localNetworkRule;
};

// Downloads the photo at `draft.imageURL` once, shrinks it and stores it as JPEG in
// `draft.imageData`. Never fails: a photo that cannot be loaded leaves the draft as it was.
void loadImage(model::RecipeDraft& draft, const Options& options);
// The same with the default options but the time-out, which is for tests only.
void loadImage(model::RecipeDraft& draft, double timeoutSeconds = 30);

} // namespace cuvo::web::RecipeImageLoader
