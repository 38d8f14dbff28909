#include "Pipe.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <system_error>
#include <unistd.h>

namespace cuvo::platform {

Pipe Pipe::open() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

ssize_t Pipe::write(int fd, const void* data, std::size_t size) {
    sigset_t sigpipe;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    // A SIGPIPE already pending (the caller blocks it) was raised before this write and is not
    // ours to take.
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;

    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &sigpipe, &previous);
    const ssize_t written = ::write(fd, data, size);
    const int error = errno;
    if (written < 0 && error == EPIPE && !pendingBefore) {
        // The write raised SIGPIPE at this thread: take it before unblocking.
        const timespec now{};
        while (::sigtimedwait(&sigpipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

} // namespace cuvo::platform
