#pragma once

// The link that "Save" opens: the shared page's address when there is one, else the whole draft.
// Desktop links reach the main application as one program argument, and Linux refuses any single
// argument of 128 KiB or more; a draft link that would be that long is built again with a smaller
// photo, or without one.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/Url.h"

#include <array>
#include <cstddef>
#include <optional>

namespace cuvo::share {

namespace HandoffLink {

// The kernel's limit on one argument (MAX_ARG_STRLEN): a link this long or longer cannot be passed.
inline constexpr std::size_t argumentLimit = 131072;
// Longer sides, in pixels, that a draft's photo is shrunk to, in turn, until its link fits.
inline constexpr std::array<int, 3> smallerPhotoSizes{600, 400, 250};

// The import link of `pageURL`, else of the draft's `sourceURL`; the draft link when neither
// gives one. Nothing when no link can be built.
std::optional<platform::Url> link(const std::optional<platform::Url>& pageURL,
                                  const model::RecipeDraft& draft);

// The draft link, its photo shrunk or dropped until the link is shorter than `argumentLimit`.
std::optional<platform::Url> draftLink(const model::RecipeDraft& draft);

} // namespace HandoffLink

} // namespace cuvo::share
