#pragma once

// One item that was shared with the sheet, with its attachments in order.

#include "share/ItemProvider.h"

#include <vector>

struct ExtensionItem {
    std::vector<ItemProvider> attachments;
};
