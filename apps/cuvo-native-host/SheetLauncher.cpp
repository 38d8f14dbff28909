#include "SheetLauncher.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int pageHTMLDescriptor = 3;

std::string systemReason(int error) {
    return std::strerror(error);
}

// A sealed-off copy of the HTML in memory, positioned at its start.
int memoryFile(const std::string& contents) {
    const int fd = memfd_create("cuvo-page-html", MFD_CLOEXEC);
    if (fd < 0)
        throw LaunchError("Couldn’t keep the page for the sheet: " + systemReason(errno));
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw LaunchError("Couldn’t keep the page for the sheet: " + systemReason(error));
        }
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// Runs in the grandchild: never returns. Reports a failed exec through `statusFd`.
[[noreturn]] void execSheet(const std::filesystem::path& program, const PageMessage& page,
                            int htmlFd, int statusFd) {
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        // The browser's pipes are the host's stdin and stdout; the sheet must not hold them.
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
    }
    if (htmlFd == pageHTMLDescriptor)
        ::fcntl(htmlFd, F_SETFD, 0);
    else
        ::dup2(htmlFd, pageHTMLDescriptor);
    // Everything else the browser left open closes at exec; the status pipe closes on success.
    ::close_range(pageHTMLDescriptor + 1, UINT_MAX, CLOSE_RANGE_CLOEXEC);

    const std::string programText = program.string();
    const std::string htmlPath = "/dev/fd/" + std::to_string(pageHTMLDescriptor);
    const char* argv[] = {programText.c_str(), "--page-url",     page.url.c_str(),
                          "--page-html",       htmlPath.c_str(), nullptr};
    ::execv(programText.c_str(), const_cast<char* const*>(argv));
    const int error = errno;
    [[maybe_unused]] ssize_t ignored = ::write(statusFd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

void startSheet(const std::filesystem::path& program, const PageMessage& page) {
    const int htmlFd = memoryFile(page.html);
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(htmlFd);
        throw LaunchError("Couldn’t start the sheet: " + systemReason(error));
    }

    const pid_t child = ::fork();
    if (child == 0) {
        // A new session, and a second fork so that the sheet is not a child of this host.
        ::setsid();
        if (::fork() == 0)
            execSheet(program, page, htmlFd, status[1]);
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(status[1]);
    ::close(htmlFd);
    if (child < 0) {
        ::close(status[0]);
        throw LaunchError("Couldn’t start the sheet: " + systemReason(forkError));
    }
    int ignored = 0;
    while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
    }

    int execError = 0;
    ssize_t n;
    do {
        n = ::read(status[0], &execError, sizeof execError);
    } while (n < 0 && errno == EINTR);
    ::close(status[0]);
    if (n > 0)
        throw LaunchError("Couldn’t start " + program.string() + ": " + systemReason(execError));
}
