#include "SheetLauncher.h"

#include "cuvo/platform/Process.h"
#include "cuvo/platform/SystemError.h"
#include "cuvo/platform/UniqueFd.h"

#include <cerrno>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace cuvo;

namespace {

// Where the sheet finds what it reads.
constexpr int sharedDescriptor = 3;
constexpr const char* sharedPath = "/dev/fd/3";

// A copy of `contents` in memory, positioned at its start. `what` names it in errors.
platform::UniqueFd memoryFile(const char* name, const std::string& what,
                              const std::string& contents) {
    auto failure = [&](int error) {
        return LaunchError("Couldn’t keep " + what +
                           " for the sheet: " + platform::SystemError::message(error));
    };
    platform::UniqueFd fd(memfd_create(name, MFD_CLOEXEC));
    if (!fd)
        throw failure(errno);
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd.get(), contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw failure(errno);
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd.get(), 0, SEEK_SET);
    return fd;
}

// The sheet program with `arguments` (its name first), `shared` as its descriptor 3.
void start(const std::filesystem::path& program, std::vector<std::string> arguments,
           const platform::UniqueFd& shared) {
    platform::Process::Options options;
    options.arguments = std::move(arguments);
    // The browser's pipes are this host's standard input and output: the sheet gets /dev/null
    // instead, and keeps this host's standard error.
    options.descriptors = {{sharedDescriptor, shared.get()}, {STDERR_FILENO, STDERR_FILENO}};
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

} // namespace

void startSheet(const std::filesystem::path& program, const PageMessage& page) {
    start(program, {program.string(), "--page-url", page.url, "--page-html", sharedPath},
          memoryFile("cuvo-page-html", "the page", page.html));
}

void startSheet(const std::filesystem::path& program, const DownloadedDocument& document) {
    // A file argument: the sheet tells its type from its bytes, as for a file from the desktop.
    start(program, {program.string(), sharedPath},
          memoryFile("cuvo-shared-document", "the document", document.bytes));
}
