#include "BrowserProfile.h"

#include "cuvo/platform/ChromiumBrowser.h"
#include "cuvo/platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cuvo::platform {

namespace {

// The folders inside a profile that the browser's environment names.
constexpr const char* temporaryFolderName = "tmp";
constexpr const char* homeFolderName = "home";

// How deep removal goes: a browser's profile is a dozen folders deep at most, and every level
// holds a descriptor.
constexpr int maximumDepth = 64;

// What mkdtemp puts in place of the X's.
bool isProfileName(std::string_view name) {
    constexpr std::size_t randomLength = 6;
    if (!name.starts_with(BrowserProfile::namePrefix) ||
        name.size() != BrowserProfile::namePrefix.size() + randomLength)
        return false;
    return std::all_of(
        name.begin() + static_cast<std::ptrdiff_t>(BrowserProfile::namePrefix.size()), name.end(),
        [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
}

UniqueFd openFolder(int at, const char* name) {
    return UniqueFd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

void removeContents(int folder, int depth);

// Removes `name` in `folder`: a folder with what it holds; anything else (a symbolic link
// among them) as the entry it is.
void removeEntry(int folder, const char* name, int depth) {
    if (::unlinkat(folder, name, 0) == 0 || (errno != EISDIR && errno != EPERM))
        return;
    // O_NOFOLLOW: a folder that was swapped for a link since is not entered.
    const UniqueFd inner = openFolder(folder, name);
    if (!inner)
        return;
    removeContents(inner.get(), depth + 1);
    ::unlinkat(folder, name, AT_REMOVEDIR);
}

// Removes everything in the open folder `folder`, by descriptor.
void removeContents(int folder, int depth) {
    if (depth > maximumDepth)
        return;
    // fdopendir takes over its descriptor: it gets a copy, positioned at the start.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    DIR* entries = ::fdopendir(copy);
    if (!entries) {
        ::close(copy);
        return;
    }
    ::rewinddir(entries);
    // Names are collected first: removing entries while the folder is read may skip some.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(entries);
    for (const std::string& name : names)
        removeEntry(folder, name.c_str(), depth);
}

// Removes the profile `name` in `folder` when it is stale; `profile` is it, opened.
void removeIfStale(int folder, const char* name, const UniqueFd& profile,
                   std::span<const uid_t> owners, std::chrono::seconds age) {
    struct stat status {};
    if (::fstat(profile.get(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        std::find(owners.begin(), owners.end(), status.st_uid) == owners.end())
        return;
    // A live run holds its lock until it has removed its profile.
    if (::flock(profile.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    const std::time_t now = std::time(nullptr);
    if (status.st_mtim.tv_sec > now || now - status.st_mtim.tv_sec < age.count())
        return;
    removeContents(profile.get(), 0);
    ::unlinkat(folder, name, AT_REMOVEDIR);
}

} // namespace

void BrowserProfile::removeStale(const std::filesystem::path& folder, std::span<const uid_t> owners,
                                 std::chrono::seconds age) {
    const UniqueFd parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent)
        return;
    const int copy = ::fcntl(parent.get(), F_DUPFD_CLOEXEC, 0);
    DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!entries) {
        if (copy >= 0)
            ::close(copy);
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(entries))
        if (isProfileName(entry->d_name) &&
            (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN))
            candidates.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : candidates)
        // Opened without following a link, so that what is judged is what is removed.
        if (const UniqueFd profile = openFolder(parent.get(), name.c_str()))
            removeIfStale(parent.get(), name.c_str(), profile, owners, age);
}

BrowserProfile::BrowserProfile(const std::optional<Process::Identity>& owner) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const uid_t self = ::geteuid();
    std::vector<uid_t> owners{self};
    if (owner && owner->uid != self)
        owners.push_back(owner->uid);
    removeStale(folder, owners);

    const auto noProfile = [](int error) {
        return BrowserError("Chromium could not be started: no temporary profile folder (" +
                            SystemError::message(error) + ").");
    };
    parent_ = UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string name = (folder / (std::string(namePrefix) + "XXXXXX")).string();
    if (!parent_ || !::mkdtemp(name.data()))
        throw noProfile(errno);
    path_ = name;
    profile_ = openFolder(parent_.get(), path_.filename().c_str());
    if (!profile_ || ::flock(profile_.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::unlinkat(parent_.get(), path_.filename().c_str(), AT_REMOVEDIR);
        throw noProfile(error);
    }

    for (const char* inner : {temporaryFolderName, homeFolderName})
        if (::mkdirat(profile_.get(), inner, 0700) != 0) {
            const int error = errno;
            remove();
            throw BrowserError("Chromium could not be started: no temporary folder in its "
                               "profile (" +
                               SystemError::message(error) + ").");
        }
    if (owner && (owner->uid != self || owner->gid != ::getegid())) {
        const bool given = ::fchownat(profile_.get(), temporaryFolderName, owner->uid, owner->gid,
                                      AT_SYMLINK_NOFOLLOW) == 0 &&
                           ::fchownat(profile_.get(), homeFolderName, owner->uid, owner->gid,
                                      AT_SYMLINK_NOFOLLOW) == 0 &&
                           ::fchown(profile_.get(), owner->uid, owner->gid) == 0;
        if (!given) {
            remove();
            throw NoUnprivilegedBrowser();
        }
    }
}

BrowserProfile::~BrowserProfile() {
    remove();
}

void BrowserProfile::remove() noexcept {
    if (!profile_)
        return;
    removeContents(profile_.get(), 0);
    ::unlinkat(parent_.get(), path_.filename().c_str(), AT_REMOVEDIR);
    profile_.reset(); // the lock goes last
}

std::filesystem::path BrowserProfile::temporaryFolder() const {
    return path_ / temporaryFolderName;
}

std::filesystem::path BrowserProfile::homeFolder() const {
    return path_ / homeFolderName;
}

} // namespace cuvo::platform
