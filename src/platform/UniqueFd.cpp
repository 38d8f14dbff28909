#include "cuvo/platform/UniqueFd.h"

#include <unistd.h>

namespace cuvo::platform {

void UniqueFd::reset(int fd) noexcept {
    const int previous = std::exchange(fd_, fd);
    // On Linux the descriptor is gone even when close() reports EINTR: never retry.
    if (previous >= 0)
        ::close(previous);
}

} // namespace cuvo::platform
