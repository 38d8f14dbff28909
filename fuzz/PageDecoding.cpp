// Any bytes as a page, with any Content-Type field (the input's first line): PageEncoding gives
// well-formed UTF-8 and never crashes, whatever encoding the bytes, the field or a meta element
// name; a page it reads as UTF-8 without a byte-order mark comes back unchanged when it is
// well-formed.

#include "cuvo/platform/PageEncoding.h"
#include "cuvo/platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace cuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view contentType;
    if (const std::size_t end = bytes.find('\n'); end != std::string_view::npos) {
        contentType = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
    }
    const std::string text = platform::PageEncoding::textOf(bytes, contentType);
    if (!platform::Text::isWellFormed(text))
        std::abort();
    const platform::PageEncoding::Decision decision =
        platform::PageEncoding::of(bytes, contentType);
    if (decision.encoding == "UTF-8" &&
        decision.evidence != platform::PageEncoding::Evidence::byteOrderMark &&
        platform::Text::isWellFormed(bytes) && text != bytes)
        std::abort();
    return 0;
}
