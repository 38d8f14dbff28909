#pragma once

// The link that "Save" opens: the whole draft the sheet shows, its page's address as its source.
// Desktop links reach the main application as one program argument, and Linux refuses any single
// argument of 128 KiB or more; a draft link that would be that long is built again with a smaller
// photo, or without one. Every front end that makes a link makes it here.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/Url.h"

#include <array>
#include <cstddef>
#include <optional>

namespace cuvo::import::HandoffLink {

// The kernel's limit on one argument (MAX_ARG_STRLEN): a link this long or longer cannot be passed.
inline constexpr std::size_t argumentLimit = 131072;
// Longer sides, in pixels, that a draft's photo is shrunk to, in turn, until its link fits.
inline constexpr std::array<int, 3> smallerPhotoSizes{600, 400, 250};

// Said when no link can be made.
inline constexpr const char* noLinkMessage = "The recipe couldn’t be put into a link for Cuvo.";

// The draft link, its photo shrunk or dropped until the link is shorter than `argumentLimit`.
// Nothing when no link that short can be made (a draft whose text alone is too long).
std::optional<platform::Url> link(const model::RecipeDraft& draft);

} // namespace cuvo::import::HandoffLink
