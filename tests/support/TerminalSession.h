#pragma once

// A program on a pseudo-terminal, as a user at a terminal runs it: the test reads what it draws
// and types keys, and can change the terminal's size.

#include "cuvo/platform/Process.h"
#include "cuvo/platform/UniqueFd.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct TerminalSize {
    unsigned short columns = 100;
    unsigned short rows = 40;
};

class TerminalSession {
public:
    using Size = TerminalSize;

    // Starts `arguments` (the program's path first) with the terminal as its standard input,
    // output and error; throws std::system_error when no terminal can be had.
    TerminalSession(const std::vector<std::string>& arguments, std::vector<std::string> environment,
                    Size size = {});

    // Reads what the program draws until `text` has appeared, or `wait` has passed.
    bool waitFor(const std::string& text, std::chrono::milliseconds wait);

    void type(const std::string& keys);

    // Gives the terminal a new size and tells the program, as a terminal window does when it is
    // resized. (The program is not a session leader with the terminal as its controlling one,
    // so the signal is sent to it by hand.)
    void resize(Size size);

    // The program's process id.
    int processId() const { return process_->id(); }

    // The exit status once the program has ended; -1 when it did not within `wait`.
    int exitStatus(std::chrono::milliseconds wait);

    // Everything the program has written so far, escape sequences and all.
    std::string transcript;

private:
    bool readSome(std::chrono::milliseconds wait);

    cuvo::platform::UniqueFd terminal_;
    std::optional<cuvo::platform::Process> process_;
};

} // namespace testing_support
