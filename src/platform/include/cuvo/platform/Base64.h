#pragma once

// Base64 with the standard alphabet (A–Z, a–z, 0–9, "+", "/"), "=" padding and no line breaks.

#include <optional>
#include <string>
#include <string_view>

namespace cuvo::platform {

namespace Base64 {

std::string encode(std::string_view bytes);

// The decoded bytes; nothing when the text is not padded Base64 of the standard alphabet
// (line breaks and other characters included).
std::optional<std::string> decode(std::string_view text);

} // namespace Base64

} // namespace cuvo::platform
