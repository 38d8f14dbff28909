#pragma once

// One item shared for import, as the front end knows it when it starts: a file, a web page with
// its HTML as the browser sends it, a web address, or a cuvo:// link that another program sent.
// Building one reads nothing; the import reads files when it runs.

#include "cuvo/model/ReceivedLink.h"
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

// What a cuvo:// link carries that did not come from our own sheet: any web page can make the
// browser open one, so it was not the user who chose it. Its page is imported with the rules for
// such links (ImportSource::Page::fromLink); its draft is shown as it came.
struct SharedLink {
    model::ReceivedLink::Content content;
    // The user allows links to reach addresses in their own network (a home server of recipes).
    bool mayReachLocalNetwork = false;
};

// A file, a page with its HTML, an address (any scheme; the import takes web addresses only), or
// a link.
using SharedItem = std::variant<SharedFile, SharedPage, platform::Url, SharedLink>;

} // namespace cuvo::import
