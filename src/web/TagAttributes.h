#pragma once

// The quoted attributes of one HTML tag: an attribute name of word characters, colons and
// hyphens, "=" with optional blanks around it, and a value in double or single quotes. Unquoted
// values are not seen.

#include <string>
#include <string_view>
#include <vector>

namespace cuvo::web {

namespace TagAttributes {

// What `quoted` finds: every match of this pattern, left to right.
inline constexpr std::string_view pattern = R"re(([\w:-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'))re";

struct Attribute {
    std::string name;  // as written
    std::string value; // between the quotes
};

std::vector<Attribute> quoted(std::string_view tag);

} // namespace TagAttributes

} // namespace cuvo::web
