#pragma once

// Looks for processes left behind (browsers that outlived the call that started them).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessInfo {
    int pid = 0;
    char state = '?';
    int processGroup = 0;
    std::string commandLine; // arguments separated by blanks
};

inline std::vector<ProcessInfo> runningProcesses() {
    std::vector<ProcessInfo> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ProcessInfo info;
        info.pid = std::stoi(name);
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (command) state ppid pgrp ...": the command may itself hold blanks and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        int parent = 0;
        rest >> info.state >> parent >> info.processGroup;
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        std::string arguments((std::istreambuf_iterator<char>(cmdline)), {});
        for (char& c : arguments)
            if (c == '\0')
                c = ' ';
        info.commandLine = arguments;
        if (info.state != 'Z' && info.state != 'X')
            processes.push_back(info);
    }
    return processes;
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

} // namespace testing_support
