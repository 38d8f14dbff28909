#pragma once

// The encoding that a page's meta element declares, found as browsers find it before they parse
// the page: a scan of its first bytes for <meta charset="…"> or <meta http-equiv="Content-Type"
// content="…; charset=…">, quoted or not, that passes over comments and the attributes of other
// tags (a "<meta charset" inside one is no declaration).

#include <cstddef>
#include <optional>
#include <string_view>

namespace cuvo::platform::MetaCharset {

// How much of a page's start is scanned: a declaration further on is not seen, as in browsers.
inline constexpr std::size_t scannedBytes = 1024;

// The encoding (by the name EncodingLabel gives) that the first meta element naming a known one
// within the first `scannedBytes` of `bytes` declares. A declared UTF-16 is UTF-8, since the
// page's bytes were just read as ASCII, and x-user-defined is windows-1252. Nothing when there is
// no such element, or the scan ends inside a tag.
std::optional<std::string_view> declared(std::string_view bytes);

} // namespace cuvo::platform::MetaCharset
