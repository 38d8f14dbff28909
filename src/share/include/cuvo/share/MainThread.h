#pragma once

// Runs work on the main (UI) thread, where the share model and the sheet live. Work posted from
// any thread runs later on the main thread, in the order it was posted.

#include <chrono>
#include <functional>

namespace cuvo::share {

class MainThread {
public:
    virtual ~MainThread() = default;
    // Runs `work` on the main thread as soon as it is free.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` on the main thread once `delay` has passed on the monotonic clock.
    virtual void postAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

// The main thread of the running Qt application (its event loop).
class QtMainThread final : public MainThread {
public:
    void post(std::function<void()> work) override;
    void postAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
};

} // namespace cuvo::share
