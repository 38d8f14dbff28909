#pragma once

// One item that was shared with the sheet, with its attachments in order.

#include "cuvo/share/ItemProvider.h"

#include <vector>

namespace cuvo::share {

struct ExtensionItem {
    std::vector<ItemProvider> attachments;
};

} // namespace cuvo::share
