#pragma once

// Looks for processes left behind (browsers that outlived the call that started them).

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support {

struct ProcessInfo {
    int pid = 0;
    char state = '?';
    int parent = 0;
    int processGroup = 0;
    std::string commandLine; // arguments separated by blanks
};

// The whole content of a /proc file; empty when the process has gone meanwhile (reading the
// file of a process that exits gives an error, which iostreams would throw).
inline std::string readProcFile(const std::filesystem::path& path) {
    std::string content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

inline std::vector<ProcessInfo> runningProcesses() {
    std::vector<ProcessInfo> processes;
    std::error_code error;
    // Entries come and go while the folder is read: iterate without exceptions.
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
         it.increment(error)) {
        const auto& entry = *it;
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ProcessInfo info;
        info.pid = std::stoi(name);
        const std::string line = readProcFile(entry.path() / "stat");
        // "pid (command) state ppid pgrp ...": the command may itself hold blanks and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        rest >> info.state >> info.parent >> info.processGroup;
        std::string arguments = readProcFile(entry.path() / "cmdline");
        for (char& c : arguments)
            if (c == '\0')
                c = ' ';
        info.commandLine = arguments;
        if (info.state != 'Z' && info.state != 'X')
            processes.push_back(info);
    }
    return processes;
}

// The value of field `name` ("Uid", "Seccomp") in /proc/PID/status, blanks trimmed; empty when
// the process has gone or has no such field.
inline std::string statusField(int pid, const std::string& name) {
    std::istringstream lines(readProcFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + ":")) {
            const auto start = line.find_first_not_of(" \t", name.size() + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    return {};
}

// Live processes that descend from process `ancestor`, and the ancestor itself.
inline std::vector<ProcessInfo> processTree(int ancestor) {
    const auto processes = runningProcesses();
    std::set<int> members{ancestor};
    for (std::size_t before = 0; before != members.size();) {
        before = members.size();
        for (const auto& process : processes)
            if (members.contains(process.parent))
                members.insert(process.pid);
    }
    std::vector<ProcessInfo> tree;
    for (const auto& process : processes)
        if (members.contains(process.pid))
            tree.push_back(process);
    return tree;
}

// Live processes (zombies do not count) of process group `group` or whose command line
// contains `text`.
inline std::vector<ProcessInfo> liveProcesses(int group, const std::string& text) {
    std::vector<ProcessInfo> found;
    for (auto& process : runningProcesses())
        if ((group > 0 && process.processGroup == group) ||
            (!text.empty() && process.commandLine.find(text) != std::string::npos))
            found.push_back(process);
    return found;
}

// A killed process is ended, but it takes the kernel a moment to tear it down: this long at most.
inline constexpr std::chrono::seconds exitLimit{3};

// What `look` finds once the processes it reports have had their moment to exit: empty as soon
// as nothing is left, otherwise what is still there after the limit.
template <typename Look> std::vector<ProcessInfo> remainingAfterExit(Look look) {
    const auto end = std::chrono::steady_clock::now() + exitLimit;
    auto found = look();
    while (!found.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        found = look();
    }
    return found;
}

// The processes of process group `group`, or whose command line contains `text`, that outlive
// their end.
inline std::vector<ProcessInfo> leftoverProcesses(int group, const std::string& text) {
    return remainingAfterExit([&] { return liveProcesses(group, text); });
}

// Watches, while it exists, for browsers that this process starts (children whose command line
// holds `marker`), and tells afterwards which of their process groups are still alive.
//
//     testing_support::BrowserWatch watch;
//     ... code that starts and should end a browser ...
//     EXPECT_TRUE(watch.leftovers().empty());
class BrowserWatch {
public:
    explicit BrowserWatch(std::string marker = "--remote-debugging-pipe")
        : marker_(std::move(marker)), thread_([this] {
              while (!done_) {
                  look();
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~BrowserWatch() { stop(); }

    // How many browsers have been seen starting so far.
    std::size_t browsersSeen() {
        std::lock_guard lock(mutex_);
        return groups_.size();
    }

    // Live processes of the browsers seen (their process groups and their profile folders), once
    // they have had their moment to exit.
    std::vector<ProcessInfo> leftovers() {
        stop();
        std::lock_guard lock(mutex_);
        return remainingAfterExit([&] {
            std::vector<ProcessInfo> found;
            for (auto& process : runningProcesses()) {
                bool left = groups_.contains(process.processGroup);
                for (const auto& profile : profiles_)
                    left = left || process.commandLine.find(profile) != std::string::npos;
                if (left)
                    found.push_back(process);
            }
            return found;
        });
    }

private:
    void look() {
        const int self = static_cast<int>(::getpid());
        for (auto& process : runningProcesses()) {
            if (process.parent != self || process.commandLine.find(marker_) == std::string::npos)
                continue;
            std::lock_guard lock(mutex_);
            groups_.insert(process.processGroup);
            const auto at = process.commandLine.find("--user-data-dir=");
            if (at != std::string::npos) {
                const auto start = at + std::string("--user-data-dir=").size();
                profiles_.insert(process.commandLine.substr(
                    start, process.commandLine.find(' ', start) - start));
            }
        }
    }
    void stop() {
        if (thread_.joinable()) {
            done_ = true;
            thread_.join();
            look();
        }
    }

    std::string marker_;
    std::mutex mutex_;
    std::set<int> groups_;
    std::set<std::string> profiles_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace testing_support
