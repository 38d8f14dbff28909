#pragma once

// The part of Json that speaks the JSON engine's own values, for platform code that talks JSON
// through the engine directly (the browser's protocol) and hands JsonValues out. Kept out of the
// public header, which names no engine type.

#include "cuvo/platform/Json.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace cuvo::platform {

namespace Json {

// `value` as a JsonValue, built exactly as parse() builds one from text: nothing when it nests
// deeper than maximumDepth or holds binary data.
std::optional<JsonValue> fromEngine(const nlohmann::json& value);

} // namespace Json

} // namespace cuvo::platform
