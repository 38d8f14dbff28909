#include "cuvo/platform/Process.h"

#include "Pipe.h"
#include "PollTimeout.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cuvo::platform {

namespace {

using Step = Process::SetupFailure::Step;

// Where the plain calls take 16-bit ids (32-bit x86 and ARM), the 32-bit ones have their own.
#ifdef SYS_setresuid32
constexpr long setgroupsCall = SYS_setgroups32;
constexpr long setresgidCall = SYS_setresgid32;
constexpr long setresuidCall = SYS_setresuid32;
#else
constexpr long setgroupsCall = SYS_setgroups;
constexpr long setresgidCall = SYS_setresgid;
constexpr long setresuidCall = SYS_setresuid;
#endif

// What the child tells the parent on the status pipe when it cannot become the program.
struct ChildFailure {
    int step = -1; // a SetupFailure::Step; -1: exec itself failed
    int error = 0;
};

// Everything the child needs, prepared before fork: after it, only async-signal-safe calls.
struct ChildPlan {
    std::vector<char*> argv;
    std::vector<char*> envp; // empty: this process's environment
    bool searchPath = false;
    Process::Grouping grouping = Process::Grouping::ownGroup;
    bool endsWithStarter = false;
    pid_t starter = -1;
    std::optional<Process::Identity> runAs;
    const char* workingDirectory = nullptr;
    std::vector<std::pair<int, int>> descriptors; // {in the child, in this process}
    std::vector<int> moved;                       // room for the sources' copies out of the way
    int highestTarget = STDERR_FILENO;
    int descriptorLimit = 0; // where marking descriptors close-on-exec one by one may stop
    int status = -1;         // write end of the pipe that carries a failed exec's errno
};

bool isTarget(const ChildPlan& plan, int fd) {
    return std::any_of(plan.descriptors.begin(), plan.descriptors.end(),
                       [fd](const auto& mapping) { return mapping.first == fd; });
}

// Tells the parent why the child cannot become the program, and ends the child.
[[noreturn]] void failChild(int status, int step, int error) {
    const ChildFailure failure{step, error};
    [[maybe_unused]] const ssize_t written = ::write(status, &failure, sizeof failure);
    ::_exit(127);
}

[[noreturn]] void failChild(int status, Step step, int error) {
    failChild(status, static_cast<int>(step), error);
}

// Takes on `identity` for good: no supplementary groups, the group, then the user (after which
// the other two are no longer allowed). The raw system calls change the calling thread alone,
// which is all of the child; the C library's wrappers would try to reach the parent's threads.
// Returns the errno of the failure; 0 when the child is that user and group and cannot go back.
int takeIdentity(const Process::Identity& identity) {
    if (::syscall(setgroupsCall, 0, nullptr) != 0 ||
        ::syscall(setresgidCall, identity.gid, identity.gid, identity.gid) != 0 ||
        ::syscall(setresuidCall, identity.uid, identity.uid, identity.uid) != 0)
        return errno;
    uid_t real = 0, effective = 0, saved = 0;
    gid_t realGroup = 0, effectiveGroup = 0, savedGroup = 0;
    if (::getresuid(&real, &effective, &saved) != 0 ||
        ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0)
        return errno;
    const bool taken = real == identity.uid && effective == identity.uid && saved == identity.uid &&
                       realGroup == identity.gid && effectiveGroup == identity.gid &&
                       savedGroup == identity.gid && ::getgroups(0, nullptr) == 0;
    // A privileged user left behind would let the program undo all of the above.
    if (!taken || (identity.uid != 0 && ::syscall(setresuidCall, 0, 0, 0) == 0))
        return EPERM;
    return 0;
}

[[noreturn]] void becomeChild(ChildPlan& plan) {
    int status = plan.status;

    if (plan.grouping == Process::Grouping::ownSession && ::setsid() < 0)
        failChild(status, Step::grouping, errno);
    if (plan.grouping == Process::Grouping::ownGroup && ::setpgid(0, 0) != 0)
        failChild(status, Step::grouping, errno);
    // Before the parent-death signal below: a change of identity clears it.
    if (plan.runAs)
        if (const int error = takeIdentity(*plan.runAs); error != 0)
            failChild(status, Step::identity, error);
    if (plan.workingDirectory && ::chdir(plan.workingDirectory) != 0)
        failChild(status, Step::workingDirectory, errno);
    if (plan.endsWithStarter) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != plan.starter) // the starter died before the line above
            ::_exit(127);
    }

    // Ignored signals and the signal mask survive exec: the program gets the defaults.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // Every source and the status pipe move above the highest target first, so that placing one
    // descriptor never overwrites another that is still to be placed.
    const int above = plan.highestTarget + 1;
    const int movedStatus = ::fcntl(status, F_DUPFD_CLOEXEC, above);
    if (movedStatus < 0)
        failChild(status, Step::descriptors, errno);
    status = movedStatus;
    for (std::size_t i = 0; i < plan.descriptors.size(); ++i) {
        plan.moved[i] = ::fcntl(plan.descriptors[i].second, F_DUPFD_CLOEXEC, above);
        if (plan.moved[i] < 0)
            failChild(status, Step::descriptors, errno);
    }
    int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0 || (devNull = ::fcntl(devNull, F_DUPFD_CLOEXEC, above)) < 0)
        failChild(status, Step::descriptors, errno);

    for (std::size_t i = 0; i < plan.descriptors.size(); ++i)
        if (::dup2(plan.moved[i], plan.descriptors[i].first) < 0) // the copy stays open on exec
            failChild(status, Step::descriptors, errno);
    for (int fd = 0; fd <= plan.highestTarget; ++fd) {
        if (isTarget(plan, fd))
            continue;
        if (fd <= STDERR_FILENO) {
            if (::dup2(devNull, fd) < 0)
                failChild(status, Step::descriptors, errno);
        } else {
            ::close(fd);
        }
    }
    // Whatever else is open (this process's other descriptors, the copies above) closes at exec.
    if (::close_range(static_cast<unsigned>(above), UINT_MAX, CLOSE_RANGE_CLOEXEC) != 0)
        for (int fd = above; fd < plan.descriptorLimit; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);

    char* const* const envp = plan.envp.empty() ? environ : plan.envp.data();
    if (plan.searchPath)
        ::execvpe(plan.argv[0], plan.argv.data(), envp);
    else
        ::execve(plan.argv[0], plan.argv.data(), envp);
    failChild(status, -1, errno);
}

Process::Exit exitOf(int status) {
    if (WIFEXITED(status))
        return {WEXITSTATUS(status), 0};
    if (WIFSIGNALED(status))
        return {std::nullopt, WTERMSIG(status)};
    return {};
}

const char* stepName(Step step) {
    switch (step) {
    case Step::grouping:
        return "process group";
    case Step::identity:
        return "user and group";
    case Step::workingDirectory:
        return "working folder";
    case Step::descriptors:
        return "descriptors";
    }
    return "setup";
}

} // namespace

Process::SetupFailure::SetupFailure(int error, Step step)
    : std::system_error(error, std::generic_category(), stepName(step)), step_(step) {}

Process::Process(const Options& options) {
    if (options.arguments.empty())
        throw std::invalid_argument("A process needs a program to run.");
    // -1 leaves an id as it is: the child would keep this process's.
    if (options.runAs && (options.runAs->uid == static_cast<uid_t>(-1) ||
                          options.runAs->gid == static_cast<gid_t>(-1)))
        throw std::invalid_argument("A process cannot run as user or group -1.");
    const std::string workingDirectory =
        options.workingDirectory ? options.workingDirectory->string() : std::string();
    std::vector<std::string> arguments = options.arguments;
    std::vector<std::string> environment = options.environment.value_or(std::vector<std::string>{});

    ChildPlan plan;
    for (auto& argument : arguments)
        plan.argv.push_back(argument.data());
    plan.argv.push_back(nullptr);
    if (options.environment) {
        for (auto& variable : environment)
            plan.envp.push_back(variable.data());
        plan.envp.push_back(nullptr);
    }
    plan.searchPath = options.searchPath;
    plan.grouping = options.grouping;
    plan.endsWithStarter = options.endsWithStarter;
    plan.starter = ::getpid();
    plan.runAs = options.runAs;
    if (options.workingDirectory)
        plan.workingDirectory = workingDirectory.c_str();
    plan.descriptors = options.descriptors;
    plan.moved.resize(plan.descriptors.size(), -1);
    for (const auto& [target, source] : plan.descriptors) {
        if (target < 0 || source < 0)
            throw std::invalid_argument("A process cannot be given a negative descriptor.");
        plan.highestTarget = std::max(plan.highestTarget, target);
    }
    rlimit limit{};
    plan.descriptorLimit = ::getrlimit(RLIMIT_NOFILE, &limit) == 0
                               ? static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 16))
                               : 1024;

    // Closes on a successful exec; carries errno when exec fails.
    Pipe status = Pipe::open();
    plan.status = status.writeEnd.get();

    const pid_t child = ::fork();
    if (child == 0)
        becomeChild(plan);
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    status.writeEnd.reset();

    ChildFailure failure;
    ssize_t got;
    do {
        got = ::read(status.readEnd.get(), &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof failure) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (failure.step < 0)
            throw ExecFailure(failure.error, arguments.front());
        throw SetupFailure(failure.error, static_cast<Step>(failure.step));
    }

    pid_ = child;
    leadsGroup_ = options.grouping != Grouping::callersGroup;
    owned_ = true;
    // The child is ours and not reaped yet, so its id cannot name another process here.
    pidFd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
}

Process::~Process() {
    if (owned_)
        end();
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), leadsGroup_(other.leadsGroup_), pidFd_(std::move(other.pidFd_)),
      owned_(std::exchange(other.owned_, false)), exit_(other.exit_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (owned_)
            end();
        pid_ = other.pid_;
        leadsGroup_ = other.leadsGroup_;
        pidFd_ = std::move(other.pidFd_);
        owned_ = std::exchange(other.owned_, false);
        exit_ = other.exit_;
    }
    return *this;
}

bool Process::reap(bool block) {
    if (!owned_)
        return exit_.has_value();
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0)
        return false;
    // ECHILD: reaped behind our back (SIGCHLD ignored); gone all the same, how is unknown.
    exit_ = done == pid_ ? exitOf(status) : Exit{};
    owned_ = false;
    pidFd_.reset();
    return true;
}

std::optional<Process::Exit> Process::waitUntil(Clock::time_point deadline) {
    for (;;) {
        if (reap(false) || !owned_)
            return exit_;
        if (Clock::now() >= deadline)
            return std::nullopt;
        if (pidFd_) {
            pollfd exited{pidFd_.get(), POLLIN, 0};
            ::poll(&exited, 1, pollTimeout(deadline));
        } else {
            std::this_thread::sleep_for(
                std::min<Clock::duration>(deadline - Clock::now(), std::chrono::milliseconds(5)));
        }
    }
}

Process::Exit Process::end(std::chrono::milliseconds grace) {
    if (owned_) {
        const pid_t target = leadsGroup_ ? -pid_ : pid_;
        ::kill(target, SIGTERM);
        waitUntil(Clock::now() + grace);
        // Whatever is left of the group (helpers the child started, a child that hangs) goes
        // now; the group lives on while any of its members does, so its id is still its own.
        ::kill(target, SIGKILL);
        reap(true);
    }
    return exit_.value_or(Exit{});
}

void Process::leaveRunning() {
    if (!owned_)
        return;
    std::thread([pid = pid_] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    owned_ = false;
    pidFd_.reset();
}

} // namespace cuvo::platform
