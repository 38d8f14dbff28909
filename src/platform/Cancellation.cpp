#include "cuvo/platform/Cancellation.h"

namespace cuvo::platform {

namespace Cancellation {

namespace {
thread_local const std::atomic<bool>* installedFlag = nullptr;
} // namespace

Scope::Scope(const std::atomic<bool>& flag) : previous_(installedFlag) {
    installedFlag = &flag;
}

Scope::~Scope() {
    installedFlag = previous_;
}

bool isRequested() {
    return installedFlag && installedFlag->load(std::memory_order_relaxed);
}

void throwIfRequested() {
    if (isRequested())
        throw Cancelled();
}

} // namespace Cancellation

} // namespace cuvo::platform
