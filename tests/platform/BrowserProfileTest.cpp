// The browser's temporary profiles: who owns them, what their removal touches, and which
// profiles left behind by killed runs a new start removes.

#include "BrowserProfile.h"

#include "cuvo/platform/ChromiumBrowser.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupport.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cuvo;
using namespace std::chrono_literals;
using platform::BrowserProfile;
namespace fs = std::filesystem;

namespace {

// Returns the uid and gid of the account "nobody", or nullopt when the account database has no
// such entry. When these tests run as root, that identity is the one expected to own the browser's
// profile.
std::optional<platform::Process::Identity> nobody() {
    const passwd* entry = ::getpwnam("nobody");
    if (!entry)
        return std::nullopt;
    return platform::Process::Identity{entry->pw_uid, entry->pw_gid};
}

// Puts the entry names into a set, so comparisons ignore the order of the listing.
std::set<std::string> names(const testing_support::PrivateTemporaryFolder& folder) {
    const auto entries = folder.entries();
    return {entries.begin(), entries.end()};
}

// Sets the modification time of `path` itself (a link, not what it names) `age` back.
void age(const fs::path& path, std::chrono::seconds age) {
    // Access time and modification time both get the same value, now minus age; for example, 48h
    // moves both back by 172800 seconds. AT_SYMLINK_NOFOLLOW gives a link its own age, which the
    // "Linked" case depends on.
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= age.count();
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What a hostile browser could leave in its profile: files, folders, and links that name
// things outside it (a file and a folder of `outside`).
void fillLikeABrowser(const fs::path& profile, const fs::path& outside) {
    // The nested Cache/deep folder makes removal recurse. The three links point at `outside` and
    // at a file in it, so any removal that followed a link would reach keep.txt there.
    fs::create_directories(profile / "Default" / "Cache" / "deep");
    std::ofstream(profile / "Local State") << "{}";
    std::ofstream(profile / "Default" / "Cache" / "deep" / "entry") << "cached";
    fs::create_symlink(outside / "keep.txt", profile / "Default" / "file-link");
    fs::create_directory_symlink(outside, profile / "Default" / "Cache" / "folder-link");
    fs::create_directory_symlink(outside, profile / "SingletonLock-like");
}

// Puts a file at two depths, so a removal that went down through the folder link is caught at
// either level.
void makeOutside(const fs::path& outside) {
    fs::create_directory(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    fs::create_directory(outside / "inner");
    std::ofstream(outside / "inner" / "keep.txt") << "keep";
}

void expectOutsideIntact(const fs::path& outside) {
    EXPECT_EQ(testing_support::readFile(outside / "keep.txt"), "keep");
    EXPECT_EQ(testing_support::readFile(outside / "inner" / "keep.txt"), "keep");
}

} // namespace

// As root the profile goes to nobody; otherwise it stays with the effective user. Either way the
// profile and its temporary and home folders must be real directories with mode exactly 0700 and
// owned by that uid. lstat is used so that a link in any of those places fails S_ISDIR.
TEST(BrowserProfile, BelongsToTheBrowsersUserAndGoesWithoutFollowingLinks) {
    testing_support::PrivateTemporaryFolder temporary;
    const fs::path outside = temporary.path() / "outside";
    makeOutside(outside);
    const auto owner = ::geteuid() == 0 ? nobody() : std::nullopt;
    const uid_t uid = owner ? owner->uid : ::geteuid();
    fs::path path;
    {
        // The profile lives only inside this block, so its destructor is what removes the folder
        // that is checked after the closing brace.
        BrowserProfile profile(owner);
        path = profile.path();
        EXPECT_EQ(path.parent_path(), temporary.path());
        EXPECT_TRUE(path.filename().string().starts_with("cuvo-chromium-"));
        for (const fs::path& folder : {path, profile.temporaryFolder(), profile.homeFolder()}) {
            SCOPED_TRACE(folder);
            struct stat status {};
            ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
            EXPECT_TRUE(S_ISDIR(status.st_mode));
            EXPECT_EQ(status.st_mode & 07777, 0700u);
            EXPECT_EQ(status.st_uid, uid);
        }
        EXPECT_EQ(profile.temporaryFolder().parent_path(), path);
        EXPECT_EQ(profile.homeFolder().parent_path(), path);
        fillLikeABrowser(path, outside);
    }
    // symlink_status makes a link left in the profile's place count as present, even if it
    // dangles.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    expectOutsideIntact(outside);
}

// Checks which entries removeStale takes from a shared folder. Only folders with the profile
// prefix, an owner in the given list, an age past the cutoff and no live lock are removed; links,
// files, other names and other owners stay.
TEST(BrowserProfile, RemovesOnlyTheStaleProfilesOfKilledRuns) {
    testing_support::PrivateTemporaryFolder temporary;
    const fs::path folder = temporary.path();
    const fs::path outside = folder / "outside";
    makeOutside(outside);
    const bool root = ::geteuid() == 0;
    const auto user = nobody();
    // Builds a profile as the current user, filled with links to `outside`, so every removed case
    // also shows that removal did not follow links.
    const auto profile = [&](const fs::path& path) {
        fs::create_directory(path);
        fillLikeABrowser(path, outside);
    };
    // lchown changes each link itself rather than its target, so the tree is owned by `uid`
    // without touching `outside`. Changing another user's files needs root, which is why these
    // cases are rootOnly.
    const auto ownedBy = [&](uid_t uid) {
        return [&, uid](const fs::path& path) {
            profile(path);
            for (const auto& entry : fs::recursive_directory_iterator(path))
                ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0);
            ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0);
        };
    };
    // A live run's profile, aged as a session that has run all day would not be: its lock says it
    // is in use.
    std::optional<BrowserProfile> live(std::in_place, std::nullopt);
    // The name is taken now, because it goes into the set of entries that must survive.
    const std::string liveName = live->path().filename().string();

    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        std::chrono::seconds age;
        bool removed;
        bool rootOnly = false;
    };
    // Stale1 at 48h goes while Fresh1 at 0s and Young1 at 20h stay, so the cutoff lies between 20h
    // and 48h. Stale12 differs only by a seventh character after the prefix and stays, so the
    // expectations accept only a six-character suffix.
    const Case cases[] = {
        {"cuvo-chromium-Stale1", profile, 48h, true},
        {"cuvo-chromium-Fresh1", profile, 0s, false},
        {"cuvo-chromium-Young1", profile, 20h, false},
        // Not a folder of ours: a link to an old folder, a file, other names.
        {"cuvo-chromium-Linked",
         [&](const fs::path& path) {
             profile(folder / "linked-target");
             age(folder / "linked-target", 48h);
             fs::create_directory_symlink(folder / "linked-target", path);
         },
         48h, false},
        {"cuvo-chromium-File01", [](const fs::path& path) { std::ofstream(path) << "x"; }, 48h,
         false},
        {"cuvo-chromium-Stale12", profile, 48h, false},
        {"other-Stale1", profile, 48h, false},
        // Root's browser runs as nobody, who owns its profile; another user's stay.
        {"cuvo-chromium-Nobody", ownedBy(user ? user->uid : 65534), 48h, true, true},
        {"cuvo-chromium-Others", ownedBy(4242), 48h, false, true},
    };
    // rootOnly cases are neither made nor expected without root.
    for (const Case& c : cases)
        if (!c.rootOnly || root) {
            c.make(folder / c.name);
            age(folder / c.name, c.age);
        }
    // The live profile is now as old as Stale1, so only its lock can keep it.
    age(live->path(), 48h);

    // The effective user is always a permitted owner, and nobody is added when running as root.
    // 4242 is not in the list, so the Others profile must stay.
    std::vector<uid_t> owners{::geteuid()};
    if (root && user)
        owners.push_back(user->uid);
    BrowserProfile::removeStale(folder, owners);

    // linked-target must stay because only the link to it was a candidate. Its Local State must
    // still exist, which shows removal did not go through the link.
    std::set<std::string> expected{"outside", "linked-target", liveName};
    for (const Case& c : cases)
        if ((!c.rootOnly || root) && !c.removed)
            expected.insert(c.name);
    EXPECT_EQ(names(temporary), expected);
    expectOutsideIntact(outside);
    EXPECT_TRUE(fs::exists(folder / "linked-target" / "Local State"));

    // Once its run has ended, a profile left unlocked is stale like any other.
    const fs::path livePath = live->path();
    const fs::path copy = folder / "cuvo-chromium-Ended1";
    fs::create_directory(copy);
    age(copy, 48h);
    // Destroying the live profile ends its lock. After the second sweep, neither the empty 48h-old
    // Ended1 folder nor the former live path may remain.
    live.reset();
    BrowserProfile::removeStale(folder, owners);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(livePath));
}

// Constructing a ChromiumBrowser should sweep the shared temporary folder by itself. The 48h-old
// Killed profile goes, the fresh Recent one stays, and the new browser's own profile appears next
// to it. As root, the stale profile is first handed to nobody, the owner a root-started run would
// leave.
TEST(BrowserProfile, AStartingBrowserRemovesStaleProfilesAndKeepsFreshOnes) {
    testing_support::PrivateTemporaryFolder temporary;
    const fs::path outside = temporary.path() / "outside";
    makeOutside(outside);
    const fs::path stale = temporary.path() / "cuvo-chromium-Killed";
    const fs::path fresh = temporary.path() / "cuvo-chromium-Recent";
    for (const fs::path& path : {stale, fresh}) {
        fs::create_directory(path);
        fillLikeABrowser(path, outside);
    }
    // Root's killed browser left a profile that its user, not root, owns.
    if (::geteuid() == 0) {
        const auto user = nobody();
        ASSERT_TRUE(user);
        ASSERT_EQ(::lchown(stale.c_str(), user->uid, user->gid), 0);
    }
    age(stale, 48h);

    platform::ChromiumBrowser browser;
    EXPECT_EQ(names(temporary), (std::set<std::string>{"outside", fresh.filename().string(),
                                                       browser.profileDirectory().filename()}));
    expectOutsideIntact(outside);
}
