#pragma once

// Plain text out of HTML fragments, as they come from page markup and from JSON-LD string values.

#include <string>
#include <string_view>

namespace cuvo::web {

namespace HTMLText {

// Multi-line plain text: break, paragraph and list-item ends become line feeds, tags go,
// character references are decoded, runs of blanks collapse to one space, lines are trimmed and
// empty lines dropped. Lines are joined by single line feeds, with none at the end.
std::string clean(std::string_view html);

// The text with its character references ("&amp;", "&#8217;", "&#x2019;") replaced, in two passes
// so that references encoded twice decode too. Everything else, tags included, stays as it is.
std::string decodeEntities(std::string_view text);

// The text with every match of "<[^>]+>" removed: what `clean` does to tags. A linear scan, as
// the engine would backtrack quadratically over a long run of "<" without a ">".
std::string removingTags(std::string_view html);

} // namespace HTMLText

} // namespace cuvo::web
