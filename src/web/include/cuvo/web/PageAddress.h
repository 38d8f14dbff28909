#pragma once

// The address of a web page as a person gives it: typed, pasted, or passed on a command line.

#include "cuvo/platform/Url.h"

#include <optional>
#include <string_view>

namespace cuvo::web {

namespace PageAddress {

// The http or https address in `text`, white space around it ignored. Text without a scheme
// whose host name has a dot ("www.example.com/recipe", "example.com/r?x=1") is taken as https,
// unless it ends in the name of a picture or PDF file ("recipe.pdf": a file that is not there).
// Nothing for any other scheme (file:, ftp:, mailto:, javascript:, …) and for text that is no
// address.
std::optional<platform::Url> fromUserText(std::string_view text);

} // namespace PageAddress

} // namespace cuvo::web
