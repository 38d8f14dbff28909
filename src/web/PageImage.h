#pragma once

// The address of the picture that an img element shows once the page has loaded it. Pages that
// load their pictures late keep the real address in data-src, data-lazy-src or a srcset, and
// give src a placeholder (often a data: address of a blank picture) until then.

#include "cuvo/platform/HtmlDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace cuvo::web::PageImage {

// The first of data-src, data-lazy-src, the largest candidate of data-srcset, of srcset, then src
// that names a picture to load: never a data: address, which holds a placeholder at most.
// Nothing when the element names none. Addresses are as written, not resolved.
std::optional<std::string> address(const platform::HtmlDocument::Node& image);

// The candidate of a srcset value with the largest width ("640w"), else the largest pixel density
// ("2x"), else the first; nothing when the value names no candidate. Never a data: address.
std::optional<std::string> largestCandidate(std::string_view srcset);

} // namespace cuvo::web::PageImage
