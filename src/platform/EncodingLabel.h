#pragma once

// The labels that name a character encoding, read as browsers read them: "latin1",
// "iso-8859-1", "ascii" and "us-ascii" all name windows-1252 (which browsers have always read
// those pages in), "utf-16" names UTF-16LE, and a label that browsers do not know names nothing,
// even one that ICU would know ("utf-7", EBCDIC code pages): a page must not be read in an
// encoding that no browser reads it in.

#include <optional>
#include <string_view>

namespace cuvo::platform::EncodingLabel {

// The encoding that `label` names, by the name browsers give it ("UTF-8", "windows-1252",
// "UTF-16LE", "Shift_JIS", "replacement"), ASCII white space around the label and ASCII case
// ignored; nothing for a label that names no encoding.
std::optional<std::string_view> encoding(std::string_view label);

} // namespace cuvo::platform::EncodingLabel
