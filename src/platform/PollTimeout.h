#pragma once

// Waiting for a descriptor until a deadline.

#include <algorithm>
#include <chrono>

namespace cuvo::platform {

// The time left until `deadline` as a poll(2) time-out in milliseconds: 0 once it has passed,
// rounded up so that a wait never ends just short of it, and at most a minute, after which the
// caller looks again.
inline int pollTimeout(std::chrono::steady_clock::time_point deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 60'000));
}

} // namespace cuvo::platform
