#pragma once

#include "DocumentDownload.h"
#include "ExtensionMessage.h"

#include <filesystem>
#include <stdexcept>

class LaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both start the share sheet program detached, in a session of its own, so that it outlives this
// host, which the browser ends after the answer. What the sheet reads travels in an anonymous
// memory file that it reads as /dev/fd/3, so nothing is left behind on disk. Both throw
// LaunchError when the program could not be started.

// The sheet on the page: its address and its HTML.
void startSheet(const std::filesystem::path& program, const PageMessage& page);
// The sheet on the document as a shared file, which it reads as it reads a PDF or a picture
// shared from the desktop.
void startSheet(const std::filesystem::path& program, const DownloadedDocument& document);
