#include "SheetLauncher.h"

#include "cuvo/platform/Process.h"
#include "cuvo/platform/SystemError.h"
#include "cuvo/platform/UniqueFd.h"

#include <cerrno>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace cuvo;

namespace {

constexpr int pageHTMLDescriptor = 3;

// A sealed-off copy of the HTML in memory, positioned at its start.
platform::UniqueFd memoryFile(const std::string& contents) {
    platform::UniqueFd fd(memfd_create("cuvo-page-html", MFD_CLOEXEC));
    if (!fd)
        throw LaunchError("Couldn’t keep the page for the sheet: " +
                          platform::SystemError::message(errno));
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd.get(), contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw LaunchError("Couldn’t keep the page for the sheet: " +
                              platform::SystemError::message(errno));
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd.get(), 0, SEEK_SET);
    return fd;
}

} // namespace

void startSheet(const std::filesystem::path& program, const PageMessage& page) {
    const platform::UniqueFd html = memoryFile(page.html);
    platform::Process::Options options;
    options.arguments = {program.string(), "--page-url", page.url, "--page-html",
                         "/dev/fd/" + std::to_string(pageHTMLDescriptor)};
    // The browser's pipes are this host's standard input and output: the sheet gets /dev/null
    // instead, and keeps this host's standard error.
    options.descriptors = {{pageHTMLDescriptor, html.get()}, {STDERR_FILENO, STDERR_FILENO}};
    // The browser ends this host after the answer; in a session of its own the sheet is out of
    // reach of whatever ends the host's group, and the system reaps it once the host is gone.
    options.grouping = platform::Process::Grouping::ownSession;
    try {
        platform::Process(options).leaveRunning();
    } catch (const platform::Process::ExecFailure& failure) {
        throw LaunchError("Couldn’t start " + program.string() + ": " +
                          platform::SystemError::message(failure.code().value()));
    } catch (const std::system_error& failure) {
        throw LaunchError("Couldn’t start the sheet: " +
                          platform::SystemError::message(failure.code().value()));
    }
}
