/*
 * Builds the import link handed on for a shared recipe. A page address is used when one gives a
 * link. Otherwise the draft itself is encoded into the link, and its photo is re-encoded at each
 * of smallerPhotoSizes in turn until the link's text is shorter than argumentLimit. As a last
 * resort the photo is left out.
 */
#include "cuvo/share/HandoffLink.h"

#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/ImportLink.h"

namespace cuvo::share {

namespace HandoffLink {

namespace {

bool fits(const platform::Url& link) {
    return link.absoluteString().size() < argumentLimit;
}

} // namespace

std::optional<platform::Url> draftLink(const model::RecipeDraft& draft) {
    auto link = model::ImportLink::url(draft, document::ImageProcessing::reencodedJpeg);
    // Returns at once when no link could be made, when the link already fits, or when there is no
    // photo to shrink. Only the photo is ever made smaller.
    if (!link || fits(*link) || !draft.imageData)
        return link;

    // Decoded once at the largest size tried; each smaller JPEG is made from that bitmap.
    auto photo = document::ImageProcessing::image(*draft.imageData, smallerPhotoSizes.front());
    if (photo) {
        for (int size : smallerPhotoSizes) {
            auto jpeg = document::ImageProcessing::jpegData(*photo, size);
            if (!jpeg)
                continue;
            model::RecipeDraft smaller = draft;
            smaller.imageData = std::move(*jpeg);
            auto smallerLink =
                model::ImportLink::url(smaller, document::ImageProcessing::reencodedJpeg);
            if (smallerLink && fits(*smallerLink))
                return smallerLink;
        }
    }
    // Reached when decoding failed or when no size gave a fitting link. The link without the photo
    // comes back even if it is still too long.
    model::RecipeDraft withoutPhoto = draft;
    withoutPhoto.imageData.reset();
    return model::ImportLink::url(withoutPhoto, document::ImageProcessing::reencodedJpeg);
}

std::optional<platform::Url> link(const std::optional<platform::Url>& pageURL,
                                  const model::RecipeDraft& draft) {
    // The page's own address wins over the draft's source URL. When neither gives a link, the
    // draft is encoded instead.
    const auto& address = pageURL ? pageURL : draft.sourceURL;
    if (address)
        if (auto link = model::ImportLink::url(*address))
            return link;
    return draftLink(draft);
}

} // namespace HandoffLink

} // namespace cuvo::share
