#include "share/HandoffLink.h"

#include "document/ImageProcessing.h"
#include "model/ImportLink.h"

namespace HandoffLink {

namespace {

bool fits(const Url& link) {
    return link.absoluteString().size() < argumentLimit;
}

} // namespace

std::optional<Url> draftLink(const RecipeDraft& draft) {
    auto link = ImportLink::url(draft);
    if (!link || fits(*link) || !draft.imageData)
        return link;

    // Decoded once at the largest size tried; each smaller JPEG is made from that bitmap.
    auto photo = ImageProcessing::image(*draft.imageData, smallerPhotoSizes.front());
    if (photo) {
        for (int size : smallerPhotoSizes) {
            auto jpeg = ImageProcessing::jpegData(*photo, size);
            if (!jpeg)
                continue;
            RecipeDraft smaller = draft;
            smaller.imageData = std::move(*jpeg);
            auto smallerLink = ImportLink::url(smaller);
            if (smallerLink && fits(*smallerLink))
                return smallerLink;
        }
    }
    RecipeDraft withoutPhoto = draft;
    withoutPhoto.imageData.reset();
    return ImportLink::url(withoutPhoto);
}

std::optional<Url> link(const std::optional<Url>& pageURL, const RecipeDraft& draft) {
    const auto& address = pageURL ? pageURL : draft.sourceURL;
    if (address)
        if (auto link = ImportLink::url(*address))
            return link;
    return draftLink(draft);
}

} // namespace HandoffLink
