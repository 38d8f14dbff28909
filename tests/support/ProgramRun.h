#pragma once

// Runs a program to its end with its outputs captured, for tests that judge a process from the
// outside: what it printed on each output, and how long it took.

#include "cuvo/platform/Process.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
    std::optional<int> status; // nothing when a signal ended it or it had to be ended
    std::string output;
    std::string errors;
    std::chrono::milliseconds elapsed{0};
};

// Runs `arguments` (the program's path first) with `environment` ("NAME=value"; nothing: this
// process's) and `input` on standard input, as `runAs` (nothing: this process's user), ending
// it after `limit`.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::optional<std::vector<std::string>>& environment = std::nullopt,
                      std::chrono::seconds limit = std::chrono::seconds(120),
                      const std::string& input = "",
                      const std::optional<cuvo::platform::Process::Identity>& runAs = std::nullopt);

// This process's environment with `changes` made: variables set, or unset (nothing).
std::vector<std::string>
environmentWith(const std::map<std::string, std::optional<std::string>>& changes);

} // namespace testing_support
