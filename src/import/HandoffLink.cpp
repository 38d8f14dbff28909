#include "cuvo/import/HandoffLink.h"

#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/ImportLink.h"

namespace cuvo::import::HandoffLink {

namespace {

bool fits(const platform::Url& link) {
    return link.absoluteString().size() < argumentLimit;
}

std::optional<platform::Url> draftLink(const model::RecipeDraft& draft) {
    return model::ImportLink::url(draft, document::ImageProcessing::reencodedJpeg);
}

} // namespace

std::optional<platform::Url> link(const model::RecipeDraft& draft) {
    auto link = draftLink(draft);
    if (!link || fits(*link))
        return link;

    if (draft.imageData) {
        // Decoded once at the largest size tried; each smaller JPEG is made from that bitmap.
        if (auto photo =
                document::ImageProcessing::image(*draft.imageData, smallerPhotoSizes.front())) {
            for (int size : smallerPhotoSizes) {
                auto jpeg = document::ImageProcessing::jpegData(*photo, size);
                if (!jpeg)
                    continue;
                model::RecipeDraft smaller = draft;
                smaller.imageData = std::move(*jpeg);
                if (auto smallerLink = draftLink(smaller); smallerLink && fits(*smallerLink))
                    return smallerLink;
            }
        }
        model::RecipeDraft withoutPhoto = draft;
        withoutPhoto.imageData.reset();
        link = draftLink(withoutPhoto);
    }
    // A draft whose words alone fill the argument cannot be handed over whole.
    if (link && !fits(*link))
        return std::nullopt;
    return link;
}

} // namespace cuvo::import::HandoffLink
