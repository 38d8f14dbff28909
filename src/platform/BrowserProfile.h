#pragma once

// The temporary profile of one headless browser: a fresh folder cuvo-chromium-XXXXXX in the
// system's temporary folder, of mode 0700, holding the folders that the browser's environment
// names (its temporary folder and its home), all owned by the user the browser runs as.
//
// While the object lives, it holds an exclusive flock() on the profile folder itself: the lock
// goes with the last descriptor of this process, however the process ends, and the browser
// never holds it (a child gets no descriptor it is not given). So a profile that nobody has
// locked belongs to a run that has ended, and one of a run that was killed is removed by the next
// browser to start once it has been left alone for a day (see removeStale()).
//
// Removal never follows a symbolic link: whatever the browser made in its profile, removing it
// touches nothing outside, also when this process is root and the browser is not.

#include "cuvo/platform/Process.h"
#include "cuvo/platform/UniqueFd.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <sys/types.h>

namespace cuvo::platform {

class BrowserProfile {
public:
    // What profile folders are called: the prefix, then mkdtemp's six letters and digits.
    static constexpr std::string_view namePrefix = "cuvo-chromium-";
    // How long a profile that nobody has locked is left alone.
    static constexpr std::chrono::hours staleAge{24};

    // Removes the stale profiles in the system's temporary folder that belong to this process's
    // user or to `owner` (the user the browser runs as, when it is another), then makes a fresh
    // profile there and gives it to `owner`. Throws BrowserError when no profile can be made,
    // NoUnprivilegedBrowser when it cannot be given to `owner`.
    explicit BrowserProfile(const std::optional<Process::Identity>& owner);
    // Removes the profile with everything in it.
    ~BrowserProfile();
    BrowserProfile(const BrowserProfile&) = delete;
    BrowserProfile& operator=(const BrowserProfile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The browser's temporary folder and its home, inside the profile.
    std::filesystem::path temporaryFolder() const;
    std::filesystem::path homeFolder() const;

    // Removes from `folder` the profiles of runs that ended without removing them: folders (a
    // symbolic link is left alone) named as profiles are, owned by one of `owners`, locked by no
    // live run, and not modified for `age`. Whatever cannot be removed stays; never fails.
    static void removeStale(const std::filesystem::path& folder, std::span<const uid_t> owners,
                            std::chrono::seconds age = staleAge);

private:
    void remove() noexcept;

    std::filesystem::path path_;
    UniqueFd parent_;  // the temporary folder, where the profile's name is removed at the end
    UniqueFd profile_; // the profile folder itself, locked
};

} // namespace cuvo::platform
