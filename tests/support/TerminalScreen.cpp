#include "support/TerminalScreen.h"

#include <algorithm>

namespace testing_support {

namespace {

constexpr char escape = 0x1b;

std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xf0)
        return 4;
    if (lead >= 0xe0)
        return 3;
    if (lead >= 0xc0)
        return 2;
    return 1;
}

// A parameter of a control sequence, or `fallback` when it is missing or 0.
std::size_t parameter(std::string_view parameters, std::size_t index, std::size_t fallback) {
    std::size_t value = 0, at = 0;
    bool seen = false;
    for (char c : parameters) {
        if (c == ';') {
            if (at == index)
                break;
            ++at;
            value = 0;
            seen = false;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<std::size_t>(c - '0');
            seen = true;
        }
    }
    return at == index && seen && value > 0 ? value : fallback;
}

} // namespace

TerminalScreen::TerminalScreen(std::size_t columns, std::size_t rows)
    : columns_(columns), cells_(rows, std::vector<std::string>(columns, " ")) {}

void TerminalScreen::write(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == escape) {
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e))
                    ++end;
                if (end == bytes.size()) {
                    unknown_.emplace_back(bytes.substr(i));
                    return;
                }
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else {
                unknown_.emplace_back(bytes.substr(i, 2));
                i += 2;
            }
        } else if (c == '\r') {
            column_ = 0;
            pendingWrap_ = false;
            ++i;
        } else if (c == '\n') {
            lineFeed();
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            ++i; // bells and the like show nothing
        } else {
            const std::size_t length = sequenceLength(static_cast<unsigned char>(c));
            put(std::string(bytes.substr(i, length)));
            i += length;
        }
    }
}

void TerminalScreen::put(std::string character) {
    if (pendingWrap_) {
        column_ = 0;
        lineFeed();
    }
    cells_[row_][column_] = std::move(character);
    if (column_ + 1 == columns_)
        pendingWrap_ = true;
    else
        ++column_;
}

void TerminalScreen::lineFeed() {
    pendingWrap_ = false;
    if (row_ + 1 < cells_.size()) {
        ++row_;
        return;
    }
    scrollback_.push_back(rowText(cells_.front()));
    cells_.erase(cells_.begin());
    cells_.emplace_back(columns_, " ");
}

void TerminalScreen::control(std::string_view parameters, char final) {
    pendingWrap_ = false;
    switch (final) {
    case 'A': // cursor up, stopping at the top
        row_ -= std::min(row_, parameter(parameters, 0, 1));
        return;
    case 'H': // cursor to a position, from 1;1
        row_ = std::min(parameter(parameters, 0, 1), cells_.size()) - 1;
        column_ = std::min(parameter(parameters, 1, 1), columns_) - 1;
        return;
    case 'J': { // erase in display
        const std::size_t mode = parameters.empty() ? 0 : parameter(parameters, 0, 0);
        if (mode == 2) {
            for (auto& row : cells_)
                std::fill(row.begin(), row.end(), " ");
            return;
        }
        if (mode == 0) {
            std::fill(cells_[row_].begin() + static_cast<std::ptrdiff_t>(column_),
                      cells_[row_].end(), " ");
            for (std::size_t r = row_ + 1; r < cells_.size(); ++r)
                std::fill(cells_[r].begin(), cells_[r].end(), " ");
            return;
        }
        break;
    }
    case 'K': // erase to the end of the line
        if (parameters.empty()) {
            std::fill(cells_[row_].begin() + static_cast<std::ptrdiff_t>(column_),
                      cells_[row_].end(), " ");
            return;
        }
        break;
    default:
        break;
    }
    unknown_.push_back("\x1b[" + std::string(parameters) + final);
}

std::string TerminalScreen::rowText(const std::vector<std::string>& row) const {
    std::string text;
    for (const auto& cell : row)
        text += cell;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::vector<std::string> TerminalScreen::rows() const {
    std::vector<std::string> out;
    for (const auto& row : cells_)
        out.push_back(rowText(row));
    return out;
}

std::vector<std::string> TerminalScreen::filledRows() const {
    std::vector<std::string> out;
    for (auto& row : rows())
        if (!row.empty())
            out.push_back(std::move(row));
    return out;
}

} // namespace testing_support
