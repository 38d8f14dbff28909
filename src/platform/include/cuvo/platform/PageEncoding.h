#pragma once

// A web page's bytes read as text in the encoding that browsers would read them in: the one that
// a byte-order mark shows (UTF-8, UTF-16LE, UTF-16BE); else the charset of the HTTP Content-Type
// header the page came with; else the one a meta element within the page's first 1024 bytes
// declares (<meta charset> or <meta http-equiv="Content-Type" content="…; charset=…">); else
// UTF-8 when the bytes are well-formed UTF-8, and windows-1252 when they are not. Labels are read
// as browsers read them ("iso-8859-1", "latin1" and "us-ascii" name windows-1252); one that names
// no encoding they know is passed over for the next way of telling.
//
// Only bytes are read here: HTML that came as text (a browser's document) is already Unicode.

#include <string>
#include <string_view>

namespace cuvo::platform::PageEncoding {

// What told the encoding.
enum class Evidence { byteOrderMark, transportHeader, metaElement, content };

struct Decision {
    // The web's name of the encoding: "UTF-8", "windows-1252", "UTF-16LE", "Shift_JIS", …
    std::string encoding;
    Evidence evidence = Evidence::content;
};

// The encoding of the page `bytes` that came with the Content-Type header field `contentType`
// ("text/html; charset=ISO-8859-1"; empty when the page did not come over HTTP or came without
// one).
Decision of(std::string_view bytes, std::string_view contentType = {});

// The page `bytes` as UTF-8 text in the encoding that `of` decides, without its byte-order mark.
// Bytes that the encoding does not map become U+FFFD, and nothing around them is lost. Never
// throws for any bytes; takes time linear in their length.
std::string textOf(std::string_view bytes, std::string_view contentType = {});

} // namespace cuvo::platform::PageEncoding
