#pragma once

// The links that hand a recipe to the Cuvo app: cuvo://import?url=… names a web page that the app
// imports itself; cuvo://draft?json=… carries a whole draft (Base64 of its JSON form), for
// recipes that have no page to fetch. Read the value back with a URL-components parser (which
// keeps "+" as "+"), not with form decoding.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/Url.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cuvo::model {

namespace ImportLink {

// A picture larger than this is re-encoded before it travels in a draft link…
inline constexpr std::size_t largestPictureAsIs = 150'000;
// …as a JPEG of at most this many pixels on its longer side…
inline constexpr int reencodedPictureMaxPixelSize = 900;
// …and dropped if that is still larger than this.
inline constexpr std::size_t largestReencodedPicture = 250'000;

// cuvo://import?url=<the page's address>; nothing when no valid link results.
std::optional<platform::Url> url(const platform::Url& importing);

// Re-encodes picture bytes as a JPEG whose longer side is at most `maxPixelSize`; nothing when
// the bytes do not decode. The record knows no image engine: the caller hands this in.
using PictureReencoder =
    std::function<std::optional<std::string>(std::string_view picture, int maxPixelSize)>;

// cuvo://draft?json=<Base64 of the draft's JSON>, the picture shrunk with `reencode` or dropped
// to keep the link small; nothing when no valid link results. The draft itself is not changed.
std::optional<platform::Url> url(const RecipeDraft& carrying, const PictureReencoder& reencode);

} // namespace ImportLink

} // namespace cuvo::model
