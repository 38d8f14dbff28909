#pragma once

// What a page says about itself in its markup: its meta tags and its title element.

#include "cuvo/platform/HtmlDocument.h"

#include <map>
#include <optional>
#include <string>

namespace cuvo::web::PageHead {

// Meta elements anywhere in the page: lower-cased "property" (else "name") to "content"; the
// first element of a key wins.
std::map<std::string, std::string> metaTags(const platform::HtmlDocument::Node& document);

// The text of the page's first title element (not one in a drawing or a formula), as written:
// references decoded, markup kept as text. Nothing when there is none.
std::optional<std::string> title(const platform::HtmlDocument::Node& document);

} // namespace cuvo::web::PageHead
