#include "cuvo/model/ImportLink.h"

#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Base64.h"

#include <exception>
#include <string>

namespace cuvo::model {

namespace ImportLink {

namespace {

constexpr const char* scheme = "cuvo";

// The picture as it may travel: small ones as they are, larger ones re-encoded small enough,
// or nothing.
std::optional<std::string> travellingPicture(const std::string& picture,
                                             const PictureReencoder& reencode) {
    if (picture.size() <= largestPictureAsIs)
        return picture;
    // With no reencoder given, a picture over largestPictureAsIs is dropped. A re-encoded picture
    // must still fit within largestReencodedPicture, or it is dropped too.
    std::optional<std::string> jpeg =
        reencode ? reencode(picture, reencodedPictureMaxPixelSize) : std::nullopt;
    if (!jpeg || jpeg->size() > largestReencodedPicture)
        return std::nullopt;
    return jpeg;
}

} // namespace

std::optional<platform::Url> url(const platform::Url& importing) {
    return platform::Url::fromComponents(scheme, "import", {{"url", importing.absoluteString()}});
}

std::optional<platform::Url> url(const RecipeDraft& carrying, const PictureReencoder& reencode) {
    // Works on a copy, so shrinking the picture leaves the caller's draft unchanged.
    RecipeDraft copy = carrying;
    if (copy.imageData)
        copy.imageData = travellingPicture(*copy.imageData, reencode);
    std::string json;
    try {
        json = RecipeJSON::write(copy);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return platform::Url::fromComponents(scheme, "draft",
                                         {{"json", platform::Base64::encode(json)}});
}

} // namespace ImportLink

} // namespace cuvo::model
