#pragma once

#include "DocumentDownload.h"
#include "ExtensionMessage.h"
#include "cuvo/platform/Process.h"

#include <filesystem>
#include <stdexcept>

class LaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both start the share sheet program in a session of its own, so that it outlives this host,
// which the browser may end at any time, and return it for awaitSheet(). What the sheet reads
// travels in an anonymous memory file that it reads as /dev/fd/3, so nothing is left behind on
// disk. Both throw LaunchError when the program could not be started, std::runtime_error when
// what it reads cannot be kept for it.

// The sheet on the page: its address and its HTML.
cuvo::platform::Process startSheet(const std::filesystem::path& program, const PageMessage& page);
// The sheet on the document as a shared file, which it reads as it reads a PDF or a picture
// shared from the desktop.
cuvo::platform::Process startSheet(const std::filesystem::path& program,
                                   const DownloadedDocument& document);

// Returns once the sheet has closed, or once the browser closes `browserInput` (this host's
// standard input), leaving the sheet running: the host's end tells the extension that the tab's
// sheet is gone.
void awaitSheet(cuvo::platform::Process& sheet, int browserInput);
