#include "SheetLauncher.h"

#include "SheetProgram.h"
#include "cuvo/platform/Process.h"
#include "cuvo/platform/SystemError.h"
#include "cuvo/platform/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace cuvo;

namespace {

using apps::SheetProgram::memoryFile;
using apps::SheetProgram::sharedDescriptor;
using apps::SheetProgram::sharedPath;

// The sheet program with `arguments` (its name first), `shared` as its descriptor 3.
platform::Process start(const std::filesystem::path& program, std::vector<std::string> arguments,
                        const platform::UniqueFd& shared) {
    platform::Process::Options options;
    options.arguments = std::move(arguments);
    // The browser's pipes are this host's standard input and output: the sheet gets /dev/null
    // instead, and keeps this host's standard error.
    options.descriptors = {{sharedDescriptor, shared.get()}, {STDERR_FILENO, STDERR_FILENO}};
    // The browser may end this host at any time; in a session of its own the sheet is out of
    // reach of whatever ends the host's group, and the system reaps it once the host is gone.
    options.grouping = platform::Process::Grouping::ownSession;
    try {
        return platform::Process(options);
    } catch (const platform::Process::ExecFailure& failure) {
        throw LaunchError("Couldn’t start " + program.string() + ": " +
                          platform::SystemError::message(failure.code().value()));
    } catch (const std::system_error& failure) {
        throw LaunchError("Couldn’t start the sheet: " +
                          platform::SystemError::message(failure.code().value()));
    }
}

} // namespace

platform::Process startSheet(const std::filesystem::path& program, const PageMessage& page) {
    return start(program, {program.string(), "--page-url", page.url, "--page-html", sharedPath},
                 memoryFile("cuvo-page-html", "the page", page.html));
}

platform::Process startSheet(const std::filesystem::path& program,
                             const DownloadedDocument& document) {
    // A file argument: the sheet tells its type from its bytes, as for a file from the desktop.
    return start(program, {program.string(), sharedPath},
                 memoryFile("cuvo-shared-document", "the document", document.bytes));
}

void awaitSheet(platform::Process& sheet, int browserInput) {
    // The pidfd wait is bounded so that the browser's side is looked at several times a second.
    constexpr auto glance = std::chrono::milliseconds(100);
    for (;;) {
        if (sheet.waitUntil(platform::Process::Clock::now() + glance))
            return;
        pollfd browser{browserInput, POLLIN, 0};
        if (::poll(&browser, 1, 0) > 0) {
            // The browser says nothing more after its one message: whatever comes is taken as
            // its going away, and the sheet outlives the host.
            char ignored[4096];
            const ssize_t n = ::read(browserInput, ignored, sizeof ignored);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                sheet.leaveRunning();
                return;
            }
        }
    }
}
