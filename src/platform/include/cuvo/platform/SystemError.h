#pragma once

// The system's own words for an errno value, for messages that tell the user why a system call
// failed.

#include <string>

namespace cuvo::platform {

namespace SystemError {

// "No such file or directory" for ENOENT. Safe to call from any thread.
std::string message(int error);

} // namespace SystemError

} // namespace cuvo::platform
