#pragma once

#include "PageMessage.h"

#include <filesystem>
#include <stdexcept>

class LaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts the share sheet program on the page, detached in a session of its own so that it outlives
// this host, which the browser ends after the answer. The HTML travels in an anonymous memory file
// that the sheet reads as /dev/fd/3, so nothing is left behind on disk. Throws LaunchError when
// the program could not be started.
void startSheet(const std::filesystem::path& program, const PageMessage& page);
