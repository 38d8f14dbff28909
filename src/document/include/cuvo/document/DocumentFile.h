#pragma once

// A file as the document reader takes it: its bytes, the type they are read as, and its name as
// the user knows it (for messages).

#include "cuvo/platform/UTType.h"

#include <string>

namespace cuvo::document {

struct DocumentFile {
    std::string data;
    platform::UTType type;
    std::string name;
};

} // namespace cuvo::document
