#include "cuvo/model/RecipeDraft.h"

#include "cuvo/platform/Text.h"

#include <algorithm>

namespace cuvo::model {

namespace {

const std::string& textOver(const std::string& own, const std::string& other) {
    return own.empty() ? other : own;
}

} // namespace

bool RecipeDraft::isComplete() const {
    return !title.empty() && !ingredients.empty() && !steps.empty();
}

bool RecipeDraft::holdsAddress(const platform::Url& address) {
    return address.isWebAddress() && !address.host().empty();
}

void RecipeDraft::dropAddressesNotHeld() {
    if (sourceURL && !holdsAddress(*sourceURL))
        sourceURL.reset();
    if (imageURL && !holdsAddress(*imageURL))
        imageURL.reset();
}

RecipeDraft RecipeDraft::merged(const RecipeDraft& other) const {
    RecipeDraft result = *this;
    result.title = textOver(title, other.title);
    result.author = textOver(author, other.author);
    result.publisher = textOver(publisher, other.publisher);
    result.summary = textOver(summary, other.summary);
    result.yield = textOver(yield, other.yield);
    result.prepMinutes = prepMinutes ? prepMinutes : other.prepMinutes;
    result.cookMinutes = cookMinutes ? cookMinutes : other.cookMinutes;
    result.totalMinutes = totalMinutes ? totalMinutes : other.totalMinutes;
    // The other list only when it is clearly the fuller one: fewer than half its lines here.
    if (ingredients.size() < other.ingredients.size() / 2)
        result.ingredients = other.ingredients;
    if (steps.empty())
        result.steps = other.steps;
    // sourceURL, imageURL and imageData always stay this draft's own.
    return result;
}

bool operator==(const RecipeDraft& a, const RecipeDraft& b) {
    using platform::Text::canonicallyEqual;
    return canonicallyEqual(a.title, b.title) && canonicallyEqual(a.author, b.author) &&
           canonicallyEqual(a.publisher, b.publisher) && canonicallyEqual(a.summary, b.summary) &&
           a.sourceURL == b.sourceURL && a.imageURL == b.imageURL && a.imageData == b.imageData &&
           canonicallyEqual(a.yield, b.yield) && a.prepMinutes == b.prepMinutes &&
           a.cookMinutes == b.cookMinutes && a.totalMinutes == b.totalMinutes &&
           canonicallyEqual(a.ingredients, b.ingredients) && a.steps == b.steps;
}

} // namespace cuvo::model
