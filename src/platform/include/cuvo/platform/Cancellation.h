#pragma once

// Lets the user abandon a running import. The thread that runs the import installs a flag with a
// `Cancellation::Scope`; another thread (the sheet, when it closes) sets the flag; long waits on
// the importing thread (transfers, rendering) check `isRequested()` and give up.

#include <atomic>
#include <stdexcept>

namespace cuvo::platform {

namespace Cancellation {

class Scope {
public:
    // Installs `flag` for the calling thread until the scope ends. Scopes nest.
    explicit Scope(const std::atomic<bool>& flag);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// True when a flag is installed on the calling thread and it has been set.
bool isRequested();

// The flag installed on the calling thread, or nullptr: work handed to another thread installs
// it there too.
const std::atomic<bool>* installedFlag();

// What a wait throws when it gives up because the flag was set.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("The operation was cancelled.") {}
};

// Throws Cancelled when isRequested().
void throwIfRequested();

} // namespace Cancellation

} // namespace cuvo::platform
