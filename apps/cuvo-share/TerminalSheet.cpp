#include "TerminalSheet.h"

#include "cuvo/share/SheetContent.h"
#include "cuvo/share/SheetTextView.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace cuvo;

namespace {

constexpr char escape = 0x1b;
constexpr char interrupt = 0x03; // Ctrl-C, read as a key while signals are off

// Erasing and moving on the screen (ECMA-48).
constexpr const char* eraseBelow = "\x1b[J";
constexpr const char* clearWholeScreen = "\x1b[H\x1b[2J";
std::string cursorUp(std::size_t rows) {
    return "\r\x1b[" + std::to_string(rows) + "A";
}

// Standard output is not a terminal (the keys still come from one): lines as a terminal's.
constexpr std::size_t fallbackWidth = 80;

// Laid out no narrower than the narrowest sheet, should the terminal shrink while it is shown:
// the terminal wraps what is wider.
TerminalSheet::Size laidOut(TerminalSheet::Size size) {
    return {std::max(size.columns, TerminalSheet::narrowestWidth), size.rows};
}

} // namespace

std::optional<TerminalSheet::Size> TerminalSheet::terminalSize() {
    for (int descriptor : {STDOUT_FILENO, STDIN_FILENO}) {
        winsize size{};
        if (ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return Size{size.ws_col, size.ws_row};
    }
    return std::nullopt;
}

TerminalSheet::TerminalSheet(share::ShareImportModel& model) : model_(model) {
    if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        restored_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0;
    }
    size_ = laidOut(terminalSize().value_or(Size{fallbackWidth, 0}));
    keys_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(keys_.get(), &QSocketNotifier::activated, this, [this] { readKeys(); });
    observer_ = model_.observe([this] { draw(); });
    draw();
}

TerminalSheet::~TerminalSheet() {
    model_.removeObserver(observer_);
    keys_.reset();
    if (!restored_)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

void TerminalSheet::resized() {
    const auto size = terminalSize();
    if (!size)
        return;
    const Size next = laidOut(*size);
    if (next.columns == size_.columns && next.rows == size_.rows)
        return;
    size_ = next;
    // The terminal may have rewrapped the old view: its rows are no longer known.
    clearScreen_ = true;
    shown_.reset();
    draw();
}

void TerminalSheet::draw(bool force) {
    const auto& phase = model_.phase();
    if (shown_ && *shown_ == phase && !force)
        return;
    if (!shown_ || !share::SheetContent::showsSameDrafts(*shown_, phase))
        scroll_ = 0; // a new phase is read from its top; a choice keeps the place
    shown_ = phase;
    std::string out;
    if (clearScreen_)
        out += clearWholeScreen;
    else if (drawnRows_ > 0)
        out += cursorUp(drawnRows_) + eraseBelow;
    clearScreen_ = false;
    const auto lines = share::SheetTextView::lines(phase, size_, scroll_);
    for (const auto& line : lines)
        out += line + "\n";
    drawnRows_ = lines.size();
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
}

void TerminalSheet::readKeys() {
    char buffer[64];
    ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
        // End of input: nobody can press a key any more, so the sheet is cancelled.
        keys_->setEnabled(false);
        model_.cancel();
        return;
    }
    // A lone Escape is the key; Escape followed by more bytes is a cursor or function key.
    if (buffer[0] == escape) {
        if (count == 1) {
            model_.cancel();
            return;
        }
        const std::string_view key(buffer + 1, static_cast<std::size_t>(count - 1));
        if (key == "[A" || key == "OA")
            scrollBy(-1);
        else if (key == "[B" || key == "OB")
            scrollBy(1);
        else if (key == "[5~")
            scrollBy(-pageLines());
        else if (key == "[6~")
            scrollBy(pageLines());
        else if (key == "[H" || key == "OH" || key == "[1~")
            scrollBy(-static_cast<long>(scroll_));
        return;
    }
    if (count == 1 && buffer[0] == ' ') {
        scrollBy(pageLines());
        return;
    }
    for (ssize_t i = 0; i < count; ++i) {
        char key = buffer[i];
        if (key == 'q' || key == 'Q' || key == interrupt) {
            model_.cancel();
            return;
        }
        if (key == '\r' || key == '\n') {
            model_.commitChosen();
            // With nothing chosen nothing is saved: the keys typed after it still count.
            if (!std::holds_alternative<share::ShareImportModel::Ready>(model_.phase()))
                return;
            continue;
        }
        choose(key);
    }
}

void TerminalSheet::choose(char key) {
    const auto* ready = std::get_if<share::ShareImportModel::Ready>(&model_.phase());
    if (!ready || ready->recipeCount() < 2)
        return;
    const std::size_t count = ready->recipeCount();
    if (key >= '1' && key <= '9') {
        const auto index = static_cast<std::size_t>(key - '1');
        if (index < count)
            model_.choose(index, !ready->isChosen(index));
    } else if (key == 'a' || key == 'A') {
        const bool all = ready->chosenRecipes().size() == count;
        for (std::size_t i = 0; i < count; ++i)
            model_.choose(i, !all);
    }
}

long TerminalSheet::pageLines() const {
    // A screenful less the bar, the rule and the rows kept free, at least a line.
    return std::max<long>(static_cast<long>(size_.rows) - 5, 1);
}

void TerminalSheet::scrollBy(long lines) {
    const std::size_t next = lines < 0
                                 ? scroll_ - std::min(scroll_, static_cast<std::size_t>(-lines))
                                 : scroll_ + static_cast<std::size_t>(lines);
    if (next == scroll_)
        return;
    scroll_ = next; // the view brings it back within the content
    draw(true);
}
