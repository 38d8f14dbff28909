#include "SheetProgram.h"

#include "cuvo/platform/SystemError.h"

#include <cerrno>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace cuvo::apps::SheetProgram {

std::filesystem::path path() {
    constexpr const char* name = "cuvo-share";
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return name;
    return self.parent_path() / name;
}

platform::UniqueFd memoryFile(const char* name, const std::string& what,
                              const std::string& contents) {
    auto failure = [&](int error) {
        return std::runtime_error("Couldn’t keep " + what +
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

} // namespace cuvo::apps::SheetProgram
