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

} // namespace testing_support
