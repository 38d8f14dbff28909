#pragma once

// The address a saved page gives for itself, for a page read without being told where it came
// from: its <link rel="canonical">, else its og:url meta tag.

#include "cuvo/platform/Url.h"

#include <optional>
#include <string_view>

namespace cuvo::web {

namespace CanonicalAddress {

// The first <link> whose rel holds "canonical" and whose href is an absolute http or https
// address, else the og:url meta tag when it is one; nothing otherwise. Relative addresses are
// passed over: there is nothing to resolve them against.
std::optional<platform::Url> of(std::string_view html);

} // namespace CanonicalAddress

} // namespace cuvo::web
