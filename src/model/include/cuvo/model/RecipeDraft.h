#pragma once

#include "cuvo/model/RecipeStep.h"
#include "cuvo/platform/Url.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::model {

// The one record of an imported recipe. An empty draft has empty texts, absent optionals and
// empty lists; importers start from one and fill in what they find.
struct RecipeDraft {
    std::string title;
    std::string author;
    std::string publisher;
    std::string summary;
    std::optional<platform::Url> sourceURL;
    std::optional<platform::Url> imageURL;
    std::optional<std::string> imageData; // the picture file's bytes
    std::string yield;
    std::optional<std::int64_t> prepMinutes;
    std::optional<std::int64_t> cookMinutes;
    std::optional<std::int64_t> totalMinutes;
    std::vector<std::string> ingredients;
    std::vector<RecipeStep> steps;
    // The ingredient lines (indices into `ingredients`) whose amount was read from a picture with
    // doubt: the sheet marks them for the user to check. No part of a saved recipe.
    std::vector<std::size_t> uncertainAmounts;

    // A title, at least one ingredient and at least one step.
    bool isComplete() const;

    // Whether a draft holds `address` as its sourceURL or imageURL: a web address (http or https)
    // with a host. Pages and links name any scheme ("javascript:…", "data:…",
    // "file:///etc/shadow"), and what shows, opens, downloads or stores a draft's addresses must
    // get only web addresses.
    static bool holdsAddress(const platform::Url& address);
    // Drops sourceURL and imageURL where a draft does not hold them; the rest stays.
    void dropAddressesNotHeld();

    // This draft laid over `other`: each field of `other` fills in only where this one lacks it.
    RecipeDraft merged(const RecipeDraft& other) const;

    // Texts compare under canonical equivalence.
    friend bool operator==(const RecipeDraft&, const RecipeDraft&);
};

} // namespace cuvo::model
