#pragma once

// A pipe between this process and a child, and writing to one whose reader may have gone.

#include "cuvo/platform/UniqueFd.h"

#include <cstddef>
#include <sys/types.h>

namespace cuvo::platform {

struct Pipe {
    UniqueFd readEnd;
    UniqueFd writeEnd;

    // A new pipe whose ends close on exec. Throws std::system_error when none can be made.
    static Pipe open();

    // write(2) on `fd`, except that a reader that has gone gives EPIPE instead of raising
    // SIGPIPE: library code may not change how the whole process handles the signal, so it is
    // held back in the writing thread for the one call.
    static ssize_t write(int fd, const void* data, std::size_t size);
};

} // namespace cuvo::platform
