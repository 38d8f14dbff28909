#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the browser extension sends: the shared tab's address and its document's HTML.
struct PageMessage {
    std::string url;
    std::string html;
};

// The page of a message that is a JSON object with text "url" and "html"; nothing otherwise.
std::optional<PageMessage> pageMessage(std::string_view json);
