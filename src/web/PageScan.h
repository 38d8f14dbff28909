#pragma once

// The page-wide searches of recipe parsing: meta tags, the title element and JSON-LD script
// blocks. Each gives exactly what its regular expression gives over the whole page, but the
// expression only runs where cheap byte scans show that it can match, so a large page costs a
// pass of memchr instead of a regex walk over every byte.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::web {

namespace PageScan {

// Every match of "(?i)<meta\b[^>]*>", in document order.
std::vector<std::string_view> metaTags(std::string_view html);

// Capture group 1 of the first match of "(?is)<title[^>]*>(.*?)<\/title>".
std::optional<std::string> firstTitleBody(std::string_view html);

// Capture group 1 of every match of "(?is)<script[^>]*application\/ld\+json[^>]*>(.*?)<\/script>",
// left to right and not overlapping.
std::vector<std::string> jsonLDBodies(std::string_view html);

} // namespace PageScan

} // namespace cuvo::web
