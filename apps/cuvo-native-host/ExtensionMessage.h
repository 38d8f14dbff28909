#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A web page as the browser extension sends it: the shared tab's address and its document's HTML.
struct PageMessage {
    std::string url;
    std::string html;
};

// A document the browser shows on its own (a PDF in its viewer, a picture opened by itself): only
// its address, which the host downloads, since the tab holds no HTML worth reading.
struct DocumentMessage {
    std::string url;
};

using ExtensionMessage = std::variant<PageMessage, DocumentMessage>;

// The message in a JSON object with text "document" (a document), or else with text "url" and
// "html" (a page); nothing otherwise.
std::optional<ExtensionMessage> extensionMessage(std::string_view json);
