// Any text through HtmlDocument::decodeReferences and PageText::fragmentText: no crash, and what
// has no "&" comes back from decoding unchanged.

#include "PageText.h"
#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace cuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input =
        platform::Text::fromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string decoded = platform::HtmlDocument::decodeReferences(input);
    if (input.find('&') == std::string::npos && decoded != input)
        std::abort();
    (void)web::PageText::fragmentText(input);
    return 0;
}
