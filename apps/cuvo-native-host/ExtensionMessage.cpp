#include "ExtensionMessage.h"

#include "cuvo/platform/Json.h"

using namespace cuvo;

std::optional<ExtensionMessage> extensionMessage(std::string_view json) {
    const auto value = platform::Json::parse(json);
    if (!value)
        return std::nullopt;
    if (const platform::JsonValue* document = value->member("document")) {
        if (!document->asString())
            return std::nullopt;
        return DocumentMessage{*document->asString()};
    }
    const platform::JsonValue* url = value->member("url");
    const platform::JsonValue* html = value->member("html");
    if (!url || !html || !url->asString() || !html->asString())
        return std::nullopt;
    return PageMessage{*url->asString(), *html->asString()};
}
