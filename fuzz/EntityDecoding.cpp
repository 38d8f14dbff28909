// Any text through HTMLText::decodeEntities and clean: no crash, and what has no "&" comes back
// from decoding unchanged.

#include "HTMLText.h"
#include "cuvo/platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace cuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input =
        platform::Text::fromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string decoded = web::HTMLText::decodeEntities(input);
    if (input.find('&') == std::string::npos && decoded != input)
        std::abort();
    // Decoding never lengthens a text: every reference is longer than what it stands for.
    if (decoded.size() > input.size())
        std::abort();
    (void)web::HTMLText::clean(input);
    return 0;
}
