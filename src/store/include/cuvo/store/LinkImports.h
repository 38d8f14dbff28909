#pragma once

// What the user allows imports that a web link started (cuvo://import?url=…) to reach. Any web
// page can send the browser to such a link, so by default they reach nothing on the user's own
// network; people who keep recipes on a home server may allow it in the configuration file
// (ConfigFile):
//
//     link-imports-from-local-network = yes

#include "cuvo/store/ConfigFile.h"

#include <string_view>

namespace cuvo::store::LinkImports {

inline constexpr std::string_view localNetworkKey = "link-imports-from-local-network";

// Whether link imports may reach addresses on the user's own network: the configuration's last
// `link-imports-from-local-network` line with a value says "yes", "true", "on" or "1" (in any
// case). "no", "false", "off", "0", any other value, no such line and no configuration file say
// no.
bool allowLocalNetwork(const ConfigFile::Environment& environment);

} // namespace cuvo::store::LinkImports
