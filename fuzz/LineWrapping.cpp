// Any bytes through LineWrap, as the terminal sheet lays out a draft's text: the first byte is
// the width. Never crashes, and no line is wider than the width, but for a single character
// wider than it.

#include "cuvo/platform/LineWrap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace cuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t width = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)platform::LineWrap::columns(text);
    for (const auto& line : platform::LineWrap::lines(text, width))
        if (platform::LineWrap::columns(line) > std::max<std::size_t>(width, 2))
            std::abort();
    return 0;
}
