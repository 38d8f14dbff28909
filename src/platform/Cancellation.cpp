/*
 * Installs a per-thread cancellation flag through nested Scope objects, each restoring the flag it
 * replaced; isRequested and throwIfRequested read it, and report nothing requested without one.
 */
#include "cuvo/platform/Cancellation.h"

namespace cuvo::platform {

namespace Cancellation {

namespace {
// Null while no Scope is active on this thread; the flag must outlive its Scope.
thread_local const std::atomic<bool>* threadFlag = nullptr;
} // namespace

Scope::Scope(const std::atomic<bool>& flag) : previous_(threadFlag) {
    threadFlag = &flag;
}

Scope::~Scope() {
    threadFlag = previous_;
}

bool isRequested() {
    return threadFlag && threadFlag->load(std::memory_order_relaxed);
}

const std::atomic<bool>* installedFlag() {
    return threadFlag;
}

void throwIfRequested() {
    if (isRequested())
        throw Cancelled();
}

} // namespace Cancellation

} // namespace cuvo::platform
