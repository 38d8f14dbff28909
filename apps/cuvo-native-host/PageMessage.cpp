#include "PageMessage.h"

#include "platform/Json.h"

std::optional<PageMessage> pageMessage(std::string_view json) {
    const auto value = json::parse(json);
    if (!value)
        return std::nullopt;
    const JsonValue* url = value->member("url");
    const JsonValue* html = value->member("html");
    if (!url || !html || !url->asString() || !html->asString())
        return std::nullopt;
    return PageMessage{*url->asString(), *html->asString()};
}
