#pragma once

// Text laid out in the columns of a terminal: how many columns a text takes, and its lines
// broken where a line may break (ICU's line breaking), so that words stay whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::platform {

namespace LineWrap {

// Columns a text takes in a terminal: one per grapheme cluster, two for a wide (East Asian wide
// or full-width) one.
std::size_t columns(std::string_view text);

// `text` in lines of at most `width` columns (at least one). Lines break at the text's own line
// breaks and, when too long, at the last break opportunity that fits; spaces at a break are
// dropped. A word wider than `width` is cut between characters. An empty text is one empty line.
std::vector<std::string> lines(std::string_view text, std::size_t width);

} // namespace LineWrap

} // namespace cuvo::platform
