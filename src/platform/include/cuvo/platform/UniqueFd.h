#pragma once

// The one owner of a file descriptor: it closes the descriptor when it ends, so no path through
// the code that holds it can leak or close it twice.

#include <utility>

namespace cuvo::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    // Takes ownership of `fd` (-1: nothing).
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    // The descriptor, still owned here; -1 when there is none.
    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

    // Gives up ownership without closing; the caller owns the result.
    int release() noexcept { return std::exchange(fd_, -1); }

    // Closes the descriptor held so far and owns `fd` instead.
    void reset(int fd = -1) noexcept;

private:
    int fd_ = -1;
};

} // namespace cuvo::platform
