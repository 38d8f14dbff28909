#include "model/ImportLink.h"

#include "document/ImageProcessing.h"
#include "platform/Base64.h"

#include <exception>
#include <string>

namespace ImportLink {

namespace {

constexpr const char* scheme = "cuvo";

// The picture as it may travel: small ones as they are, larger ones re-encoded small enough,
// or nothing.
std::optional<std::string> travellingPicture(const std::string& picture) {
    if (picture.size() <= largestPictureAsIs)
        return picture;
    std::optional<Bitmap> image = ImageProcessing::image(picture, reencodedPictureMaxPixelSize);
    if (!image)
        return std::nullopt;
    std::optional<std::string> jpeg = ImageProcessing::jpegData(*image, std::nullopt);
    if (!jpeg || jpeg->size() > largestReencodedPicture)
        return std::nullopt;
    return jpeg;
}

} // namespace

std::optional<Url> url(const Url& importing) {
    return Url::fromComponents(scheme, "import", {{"url", importing.absoluteString()}});
}

std::optional<Url> url(const RecipeDraft& carrying) {
    RecipeDraft copy = carrying;
    if (copy.imageData)
        copy.imageData = travellingPicture(*copy.imageData);
    std::string json;
    try {
        json = RecipeJSON::write(copy);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return Url::fromComponents(scheme, "draft", {{"json", base64::encode(json)}});
}

} // namespace ImportLink
