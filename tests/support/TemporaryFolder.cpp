#include "TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Each folder is opened up as it is reached, before the walk goes into it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator entries(path_, ignored), end; !ignored && entries != end;
         entries.increment(ignored))
        if (entries->is_directory(ignored) && !entries->is_symlink(ignored))
            fs::permissions(entries->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

PrivateTemporaryFolder::PrivateTemporaryFolder() : folder_("cuvo-tmpdir") {
    // Open to every user as the system's is: a browser that root runs as another user keeps
    // its profile here too.
    fs::permissions(folder_.path(), fs::perms::all | fs::perms::sticky_bit);
    if (const char* value = std::getenv("TMPDIR"))
        previous_ = value;
    ::setenv("TMPDIR", folder_.path().c_str(), 1);
}

PrivateTemporaryFolder::~PrivateTemporaryFolder() {
    if (previous_)
        ::setenv("TMPDIR", previous_->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

std::vector<std::string> PrivateTemporaryFolder::entries() const {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder_.path(), error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

} // namespace testing_support
