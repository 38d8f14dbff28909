// Starting, waiting for and ending child processes, the descriptors they get, and writes to pipes
// whose reader has gone.

#include "cuvo/platform/Process.h"

#include "Pipe.h"
#include "cuvo/platform/UniqueFd.h"
#include "support/ProcessTable.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace cuvo;
using namespace std::chrono_literals;
using platform::Process;
using Clock = Process::Clock;

namespace {

Process::Options shell(const std::string& script) {
    Process::Options options;
    options.arguments = {"/bin/sh", "-c", script};
    return options;
}

// Everything that arrives on `fd` until its writers are gone.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// A name that belongs to this test run alone.
std::string uniqueName() {
    return "cuvo-process-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Whether this process still has any child to reap: a zombie counts.
bool hasChildren() {
    return !(::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

TEST(Process, SaysHowTheChildEnded) {
    const struct Case {
        const char* script;
        std::optional<int> code;
        int signal;
    } cases[] = {
        {"exit 0", 0, 0},
        {"exit 3", 3, 0},
        {"kill -TERM $$", std::nullopt, SIGTERM},
        {"kill -KILL $$", std::nullopt, SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Process child(shell(c.script));
        const auto exit = child.waitUntil(Clock::now() + 10s);
        ASSERT_TRUE(exit);
        EXPECT_EQ(exit->code, c.code);
        EXPECT_EQ(exit->signal, c.signal);
    }
    EXPECT_FALSE(hasChildren());
}

TEST(Process, AProgramThatCannotRunIsAnExecFailure) {
    const auto notExecutable = std::filesystem::temp_directory_path() / (uniqueName() + ".txt");
    std::ofstream(notExecutable) << "not a program\n";
    const struct Case {
        std::string program;
        bool searchPath;
        int error;
    } cases[] = {
        {"/nonexistent/program", false, ENOENT},
        {"cuvo-no-such-program-anywhere", true, ENOENT},
        {"sh", false, ENOENT}, // without the search, a bare name is a path in the current folder
        {notExecutable.string(), false, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Process::Options options;
        options.arguments = {c.program, "--flag"};
        options.searchPath = c.searchPath;
        try {
            Process child(options);
            ADD_FAILURE() << "a program that cannot run was started";
        } catch (const Process::ExecFailure& failure) {
            EXPECT_EQ(failure.code().value(), c.error);
        }
        EXPECT_FALSE(hasChildren()) << "the failed child was not reaped";
    }
    std::filesystem::remove(notExecutable);
}

TEST(Process, FindsAProgramOnPathOnlyWhenAsked) {
    Process::Options options;
    options.arguments = {"true"};
    options.searchPath = true;
    Process child(options);
    const auto exit = child.waitUntil(Clock::now() + 10s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 0);
}

TEST(Process, EndingReachesTheWholeGroupAndLeavesNothing) {
    // A child that starts a helper of its own, with and without heeding SIGTERM.
    const struct Case {
        const char* name;
        const char* prelude;
        int signal;
    } cases[] = {
        {"ends on SIGTERM", "", SIGTERM},
        {"ignores SIGTERM", "trap '' TERM; ", SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Process child(shell(std::string(c.prelude) + "sleep 30 & sleep 30; wait"));
        const int group = child.id();
        const auto start = Clock::now();
        EXPECT_FALSE(child.waitUntil(start + 300ms));
        EXPECT_GE(Clock::now() - start, 300ms);
        const Process::Exit exit = child.end();
        EXPECT_EQ(exit.code, std::nullopt);
        EXPECT_EQ(exit.signal, c.signal);
        EXPECT_LT(Clock::now() - start, 5s);
        EXPECT_TRUE(testing_support::leftoverProcesses(group, "").empty());
    }
    EXPECT_FALSE(hasChildren());
}

TEST(Process, TheOwnerEndingEndsTheChild) {
    int group = 0;
    {
        Process child(shell("sleep 30 & trap '' TERM; sleep 30; wait"));
        group = child.id();
        Process moved = std::move(child); // the one owner is the one that ends it
    }
    EXPECT_FALSE(hasChildren());
    EXPECT_TRUE(testing_support::leftoverProcesses(group, "").empty());
}

TEST(Process, AChildLeftRunningIsReapedWhenItEnds) {
    Process child(shell("sleep 0.2"));
    const int pid = child.id();
    child.leaveRunning();
    const auto gone = testing_support::remainingAfterExit([&] {
        std::vector<testing_support::ProcessInfo> found;
        // A zombie still has its /proc entry; a reaped child has none.
        if (std::filesystem::exists("/proc/" + std::to_string(pid)))
            found.push_back({pid, '?', 0, 0, {}});
        return found;
    });
    EXPECT_TRUE(gone.empty()) << "the child was never reaped";
}

TEST(Process, GroupsAndSessions) {
    const struct Case {
        Process::Grouping grouping;
        bool ownSession;
        bool ownGroup;
    } cases[] = {
        {Process::Grouping::ownGroup, false, true},
        {Process::Grouping::ownSession, true, true},
        {Process::Grouping::callersGroup, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grouping));
        Process::Options options;
        options.arguments = {"/bin/sleep", "30"};
        options.grouping = c.grouping;
        Process child(options);
        const std::string stat =
            testing_support::readProcFile("/proc/" + std::to_string(child.id()) + "/stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        char state = 0;
        int parent = 0, group = 0, session = 0;
        fields >> state >> parent >> group >> session;
        EXPECT_EQ(parent, ::getpid());
        EXPECT_EQ(group, c.ownGroup ? child.id() : ::getpgrp());
        EXPECT_EQ(session == child.id(), c.ownSession);
        EXPECT_EQ(session == ::getsid(0), !c.ownSession);
        // Ending a child in our group reaches the child alone: we are still here to check.
        EXPECT_EQ(child.end().signal, SIGTERM);
    }
}

// The system's unprivileged user.
std::optional<Process::Identity> nobody() {
    const passwd* entry = ::getpwnam("nobody");
    if (!entry)
        return std::nullopt;
    return Process::Identity{entry->pw_uid, entry->pw_gid};
}

// Prints the ids and groups that the kernel gives the program, its working folder and its parent.
const char* const identityScript =
    "grep -E '^(Uid|Gid|Groups):' /proc/self/status; pwd; echo $PPID";

TEST(Process, RunsAsTheGivenUserWithNoGroupsInItsWorkingFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may run a program as another user";
    const auto user = nobody();
    ASSERT_TRUE(user) << "the system has no user nobody";
    platform::Pipe output = platform::Pipe::open();
    Process::Options options = shell(identityScript);
    options.runAs = user;
    options.workingDirectory = "/usr";
    options.descriptors = {{STDOUT_FILENO, output.writeEnd.get()}};
    Process child(options);
    output.writeEnd.reset();
    const std::string uid = std::to_string(user->uid);
    const std::string gid = std::to_string(user->gid);
    // Real, effective, saved and file-system ids alike; no group of root's is kept.
    EXPECT_EQ(readAll(output.readEnd.get()), "Uid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid +
                                                 "\n" + "Gid:\t" + gid + "\t" + gid + "\t" + gid +
                                                 "\t" + gid + "\n" + "Groups:\t \n/usr\n" +
                                                 std::to_string(::getpid()) + "\n");
    const auto exit = child.waitUntil(Clock::now() + 10s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 0);
}

TEST(Process, AChildOfAnotherUserStillEndsWithItsStarter) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may run a program as another user";
    // A change of identity clears the signal that the starter's end sends: it must be set after.
    int pid = 0;
    std::thread([&] {
        Process::Options options = shell("sleep 30");
        options.runAs = nobody();
        options.endsWithStarter = true;
        Process child(options);
        pid = child.id();
        child.leaveRunning();
    }).join();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(testing_support::remainingAfterExit([&] {
                    std::vector<testing_support::ProcessInfo> found;
                    for (auto& process : testing_support::runningProcesses())
                        if (process.pid == pid)
                            found.push_back(process);
                    return found;
                }).empty())
        << "the child outlived the thread that started it";
}

// Runs `check` in a child process of this one that is not root (nobody, when this process is
// root), and gives its exit status.
template <typename Check> int asUnprivilegedProcess(Check check) {
    const auto user = nobody();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (!user || ::syscall(SYS_setgroups, 0, nullptr) != 0 ||
                                 ::setresgid(user->gid, user->gid, user->gid) != 0 ||
                                 ::setresuid(user->uid, user->uid, user->uid) != 0))
            ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(Process, AChildThatCannotBeSetUpIsASetupFailureAndIsReaped) {
    // A number far above any that this process opens (the lowest free number comes first).
    const int closedNumber = [] {
        const int fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 900);
        ::close(fd);
        return fd;
    }();
    // Root's own folder that no other user may enter.
    const auto privateFolder = std::filesystem::temp_directory_path() / uniqueName();
    std::filesystem::create_directory(privateFolder);
    std::filesystem::permissions(privateFolder, std::filesystem::perms::owner_all);
    using Step = Process::SetupFailure::Step;
    const struct Case {
        const char* name;
        bool rootOnly;
        Process::Options options;
        Step step;
        int error;
    } cases[] = {
        {"a descriptor that is not open", false,
         [&] {
             Process::Options options = shell("true");
             options.descriptors = {{3, closedNumber}};
             return options;
         }(),
         Step::descriptors, EBADF},
        {"a working folder that is not there", false,
         [&] {
             Process::Options options = shell("true");
             options.workingDirectory = privateFolder / "missing";
             return options;
         }(),
         Step::workingDirectory, ENOENT},
        // Entered as the user the child runs as, not as root.
        {"a working folder the user may not enter", true,
         [&] {
             Process::Options options = shell("true");
             options.runAs = nobody();
             options.workingDirectory = privateFolder;
             return options;
         }(),
         Step::workingDirectory, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootOnly && ::geteuid() != 0)
            continue;
        try {
            Process child(c.options);
            ADD_FAILURE() << "a child that could not be set up was started";
        } catch (const Process::SetupFailure& failure) {
            EXPECT_EQ(failure.step(), c.step);
            EXPECT_EQ(failure.code().value(), c.error);
        }
        EXPECT_FALSE(hasChildren()) << "the failed child was not reaped";
    }
    std::filesystem::remove(privateFolder);

    // A user that is not root cannot take on another identity, root's least of all.
    EXPECT_EQ(asUnprivilegedProcess([] {
                  Process::Options options = shell("true");
                  options.runAs = Process::Identity{0, 0};
                  try {
                      Process child(options);
                      return 1;
                  } catch (const Process::SetupFailure& failure) {
                      return failure.step() == Step::identity && failure.code().value() == EPERM
                                 ? 0
                                 : 2;
                  }
              }),
              0);

    // -1 would leave the child's ids as they are.
    for (const Process::Identity identity : {Process::Identity{static_cast<uid_t>(-1), 0},
                                             Process::Identity{0, static_cast<gid_t>(-1)}}) {
        Process::Options options = shell("true");
        options.runAs = identity;
        EXPECT_THROW(Process child(options), std::invalid_argument);
    }
}

// What descriptor `fd` of process `pid` is ("pipe:[1234]", "/dev/null").
std::string descriptorTarget(int pid, int fd) {
    std::error_code error;
    return std::filesystem::read_symlink(
               "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error)
        .string();
}

std::set<int> openDescriptors(int pid) {
    std::set<int> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error))
        found.insert(std::stoi(it->path().filename().string()));
    return found;
}

// The name of the program process `pid` runs, as the kernel tells it.
std::string commandName(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

TEST(Process, TheChildGetsExactlyTheDescriptorsItIsGiven) {
    // Left open without close-on-exec, as a careless library might: the child must not get it.
    const platform::UniqueFd stray(::open("/dev/null", O_RDONLY));
    ASSERT_TRUE(stray);
    platform::Pipe input = platform::Pipe::open();
    platform::Pipe output = platform::Pipe::open();
    platform::Pipe side = platform::Pipe::open();

    Process::Options options;
    options.arguments = {"/bin/sleep", "30"};
    options.descriptors = {{STDIN_FILENO, input.readEnd.get()},
                           {STDOUT_FILENO, output.writeEnd.get()},
                           {5, side.writeEnd.get()}};
    Process child(options);
    const int pid = child.id();
    // The program may hold a file for a moment while it starts (its loader opens its libraries):
    // what stays, once it runs as itself, is what it was given.
    const std::set<int> given{0, 1, 2, 5};
    std::set<int> seen;
    for (int i = 0, steady = 0; i < 150 && steady < 3; ++i) {
        seen = openDescriptors(pid);
        steady = seen == given && commandName(pid) == "sleep" ? steady + 1 : 0;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(seen, given);
    EXPECT_EQ(descriptorTarget(pid, 0), descriptorTarget(::getpid(), input.readEnd.get()));
    EXPECT_EQ(descriptorTarget(pid, 1), descriptorTarget(::getpid(), output.writeEnd.get()));
    EXPECT_EQ(descriptorTarget(pid, 2), "/dev/null");
    EXPECT_EQ(descriptorTarget(pid, 5), descriptorTarget(::getpid(), side.writeEnd.get()));
}

TEST(Process, DescriptorsMayTradePlaces) {
    // The parent's descriptors sit at numbers the child is to get the other way round: placing
    // one must not overwrite the other before it has been placed.
    platform::Pipe first = platform::Pipe::open();
    platform::Pipe second = platform::Pipe::open();
    platform::UniqueFd at50(::fcntl(first.writeEnd.get(), F_DUPFD_CLOEXEC, 50));
    platform::UniqueFd at51(::fcntl(second.writeEnd.get(), F_DUPFD_CLOEXEC, 51));
    ASSERT_EQ(at50.get(), 50);
    ASSERT_EQ(at51.get(), 51);
    first.writeEnd.reset();
    second.writeEnd.reset();

    Process::Options options = shell("echo first >/dev/fd/51; echo second >/dev/fd/50");
    options.descriptors = {{51, at50.get()}, {50, at51.get()}};
    Process child(options);
    at50.reset();
    at51.reset();
    EXPECT_EQ(readAll(first.readEnd.get()), "first\n");
    EXPECT_EQ(readAll(second.readEnd.get()), "second\n");
    const auto exit = child.waitUntil(Clock::now() + 10s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 0);
}

TEST(Process, TheChildStartsWithDefaultSignalsAndTheGivenEnvironment) {
    // What this process does with signals is its own: the child starts from the defaults.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);
    sigset_t blocked, previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);

    platform::Pipe output = platform::Pipe::open();
    Process::Options options;
    options.arguments = {"/bin/sh", "-c",
                         "grep -E '^Sig(Ign|Blk)' /proc/self/status; echo \"[$CUVO_TEST]\"; env"};
    options.environment = std::vector<std::string>{"CUVO_TEST=given", "PATH=/usr/bin:/bin"};
    options.descriptors = {{STDOUT_FILENO, output.writeEnd.get()}};
    Process child(options);
    output.writeEnd.reset();
    const std::string text = readAll(output.readEnd.get());

    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);

    // grep's own status: it changes no signal handling of its own.
    EXPECT_NE(text.find("SigBlk:\t0000000000000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SigIgn:\t0000000000000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[given]\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("HOME="), std::string::npos) << "this process's environment leaked";
}

TEST(UniqueFd, ClosesWhatItOwnsExactlyOnce) {
    const struct Case {
        const char* name;
        void (*use)(int fd); // takes ownership of `fd`
        bool openAfter;
    } cases[] = {
        {"destroyed", [](int fd) { platform::UniqueFd owner(fd); }, false},
        {"reset",
         [](int fd) {
             platform::UniqueFd owner(fd);
             owner.reset();
             EXPECT_FALSE(owner);
         },
         false},
        {"assigned another",
         [](int fd) {
             platform::UniqueFd owner(fd);
             owner = platform::UniqueFd();
         },
         false},
        {"moved on",
         [](int fd) {
             platform::UniqueFd second;
             {
                 platform::UniqueFd first(fd);
                 second = std::move(first);
             }
             EXPECT_TRUE(isOpen(fd)) << "a moved-from owner closed the descriptor";
             EXPECT_EQ(second.get(), fd);
         },
         false},
        {"released",
         [](int fd) {
             platform::UniqueFd owner(fd);
             EXPECT_EQ(owner.release(), fd);
             EXPECT_FALSE(owner);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        c.use(fd);
        EXPECT_EQ(isOpen(fd), c.openAfter);
        if (c.openAfter)
            ::close(fd);
    }
}

// Runs `body` in a child that has SIGPIPE at its default, which ends a process on a write to a
// pipe without reader; the child's exit code is body's result.
void expectInChildWithDefaultSigpipe(int (*body)()) {
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, SIG_DFL);
            std::_Exit(body());
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PipeWrite, AGoneReaderIsEpipeNotSigpipe) {
    expectInChildWithDefaultSigpipe([] {
        platform::Pipe pipe = platform::Pipe::open();
        pipe.readEnd.reset();
        const ssize_t written = platform::Pipe::write(pipe.writeEnd.get(), "x", 1);
        if (written != -1 || errno != EPIPE)
            return 1;
        // Nothing is left pending, and the signal mask is as it was.
        sigset_t pending, mask;
        ::sigpending(&pending);
        ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        if (sigismember(&pending, SIGPIPE) || sigismember(&mask, SIGPIPE))
            return 2;
        return 0;
    });
}

TEST(PipeWrite, ASigpipeRaisedBeforeStaysPending) {
    expectInChildWithDefaultSigpipe([] {
        // The caller blocks SIGPIPE and has one pending already: that one is not ours to take.
        sigset_t sigpipe;
        sigemptyset(&sigpipe);
        sigaddset(&sigpipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &sigpipe, nullptr);
        ::raise(SIGPIPE);
        platform::Pipe pipe = platform::Pipe::open();
        pipe.readEnd.reset();
        if (platform::Pipe::write(pipe.writeEnd.get(), "x", 1) != -1 || errno != EPIPE)
            return 1;
        sigset_t pending, mask;
        ::sigpending(&pending);
        ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        if (!sigismember(&pending, SIGPIPE) || !sigismember(&mask, SIGPIPE))
            return 2;
        return 0;
    });
}

TEST(PipeWrite, WritesToAReaderThatIsThere) {
    platform::Pipe pipe = platform::Pipe::open();
    EXPECT_EQ(platform::Pipe::write(pipe.writeEnd.get(), "abc", 3), 3);
    pipe.writeEnd.reset();
    EXPECT_EQ(readAll(pipe.readEnd.get()), "abc");
}

} // namespace
