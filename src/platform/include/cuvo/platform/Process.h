#pragma once

// A child process with one owner. It is started from an argument vector (never through a shell)
// with exactly the descriptors it is given, in a process group or a session of its own so that
// ending it reaches whatever it starts. Its owner waits for it with a deadline, ends it, or lets
// it run on; whichever way, nothing is left behind as a zombie or a stray process.

#include "cuvo/platform/UniqueFd.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <utility>
#include <vector>

namespace cuvo::platform {

class Process {
public:
    using Clock = std::chrono::steady_clock;

    // The program could not be run: exec failed in the child. code() says why (ENOENT, EACCES).
    class ExecFailure : public std::system_error {
    public:
        ExecFailure(int error, const std::string& program)
            : std::system_error(error, std::generic_category(), program) {}
    };

    // The child could not be made ready to run the program. code() says why, step() where.
    class SetupFailure : public std::system_error {
    public:
        enum class Step {
            grouping,         // its process group or session
            identity,         // taking on runAs
            workingDirectory, // entering workingDirectory (as runAs, when given)
            descriptors,      // placing its descriptors
        };
        SetupFailure(int error, Step step);
        Step step() const { return step_; }

    private:
        Step step_;
    };

    // A user and group to run the child as, with no supplementary groups.
    struct Identity {
        uid_t uid = 0;
        gid_t gid = 0;
    };

    enum class Grouping {
        // A process group led by the child: end() reaches everything it starts.
        ownGroup,
        // A session of its own (and so a group too): signals meant for this process's group or
        // terminal never reach it, for a program that must outlive this one (see leaveRunning()).
        ownSession,
        // This process's own group, for a program that takes over the terminal that this one
        // runs in while this one waits: in a group of its own it could not read from it. end()
        // then reaches the child alone.
        callersGroup,
    };

    struct Options {
        // The program, then its arguments.
        std::vector<std::string> arguments;
        // A program named without a slash is looked up on PATH.
        bool searchPath = false;
        // The child's descriptors as {number in the child, descriptor of this process}. Standard
        // input, output and error that are not named here are /dev/null; the child inherits no
        // other descriptor.
        std::vector<std::pair<int, int>> descriptors;
        // The child's environment as "NAME=value" entries; nothing: this process's environment.
        std::optional<std::vector<std::string>> environment;
        Grouping grouping = Grouping::ownGroup;
        // The child is killed when the thread that started it ends, even when this process dies
        // without running any destructor.
        bool endsWithStarter = false;
        // The user and group the child runs as; nothing: this process's. Taking on another
        // identity needs the privilege to (root's); the child keeps none of this process's.
        std::optional<Identity> runAs;
        // The folder the child starts in; nothing: this process's.
        std::optional<std::filesystem::path> workingDirectory;
    };

    // How the child ended.
    struct Exit {
        std::optional<int> code; // its exit status; nothing when a signal ended it
        int signal = 0;          // the signal that ended it
    };

    // How long end() lets the group exit on SIGTERM before it kills what is left.
    static constexpr std::chrono::milliseconds terminationGrace{100};

    // Starts the child, with default signal handling and no signal blocked whatever this process
    // does, and returns once the program runs. Throws ExecFailure when the program cannot be run,
    // SetupFailure when the child could not be made ready for it, std::system_error when no
    // child can be made.
    explicit Process(const Options& options);
    // Ends the child's group (see end()) unless the child has exited or was left running.
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The child's process id, which is also the id of its process group unless it runs in ours.
    int id() const { return pid_; }

    // Waits until the child exits or `deadline` passes, and reaps it. How it ended; nothing when
    // it is still running (or was left running).
    std::optional<Exit> waitUntil(Clock::time_point deadline);

    // Ends the child's whole process group: SIGTERM, then SIGKILL for whatever is left after
    // `grace`. Reaps the child and says how it ended.
    Exit end(std::chrono::milliseconds grace = terminationGrace);

    // Lets the child run on by itself; a background thread reaps it when it ends, so it never
    // stays a zombie. Once this process exits, the system reaps it.
    void leaveRunning();

private:
    bool reap(bool block);

    int pid_ = -1;
    bool leadsGroup_ = true;   // the child leads a group of its own, which end() reaches
    UniqueFd pidFd_;           // readable once the child has exited; none on an older kernel
    bool owned_ = false;       // still ours to wait for (neither reaped nor left running)
    std::optional<Exit> exit_; // once reaped
};

} // namespace cuvo::platform
