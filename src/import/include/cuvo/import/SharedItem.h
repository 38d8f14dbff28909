#pragma once

// One item shared for import, as the front end knows it when it starts: a file, a web page with
// its HTML as the browser sends it, or a web address. Building one reads nothing; the import
// reads files when it runs.

#include "cuvo/platform/Url.h"

#include <string>
#include <variant>

namespace cuvo::import {

// A file on disk, read with ImportFile when the import chooses it.
struct SharedFile {
    std::string path;
};

// A page as the browser sends it. The address stays text: the import decides what it is worth.
struct SharedPage {
    std::string address;
    std::string html;
};

// A file, a page with its HTML, or an address (any scheme; the import takes web addresses only).
using SharedItem = std::variant<SharedFile, SharedPage, platform::Url>;

} // namespace cuvo::import
