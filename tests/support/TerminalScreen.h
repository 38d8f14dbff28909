#pragma once

// What a terminal of a given size shows after a program's output: the text, line feeds and the
// few cursor and erase sequences (ECMA-48) a program uses to redraw in place, applied to a grid
// of cells. Lines that scroll off the top are kept, as a terminal's scrollback. Every character
// takes one column; a sequence the screen does not know is recorded, so a test can tell.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TerminalScreen {
public:
    TerminalScreen(std::size_t columns, std::size_t rows);

    // Applies bytes as a terminal receives them (line feeds already turned into CR LF).
    void write(std::string_view bytes);

    // The rows on screen, without their trailing blanks.
    std::vector<std::string> rows() const;
    // The rows on screen that hold something, in order.
    std::vector<std::string> filledRows() const;
    // The rows that scrolled off the top, oldest first.
    const std::vector<std::string>& scrollback() const { return scrollback_; }
    // Escape sequences that were not applied.
    const std::vector<std::string>& unknownSequences() const { return unknown_; }

private:
    void put(std::string character);
    void lineFeed();
    void control(std::string_view parameters, char final);
    std::string rowText(const std::vector<std::string>& row) const;

    std::size_t columns_;
    std::vector<std::vector<std::string>> cells_; // one UTF-8 character or " " each
    std::size_t row_ = 0, column_ = 0;
    bool pendingWrap_ = false; // the last column was written: the next character wraps
    std::vector<std::string> scrollback_;
    std::vector<std::string> unknown_;
};

} // namespace testing_support
