#include "TerminalSheet.h"

#include "PreviewText.h"
#include "cuvo/platform/LineWrap.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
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

// The rule under the bar: as wide as the terminal, up to this.
constexpr std::size_t widestRule = 40;
constexpr const char* ruleCharacter = "─";
constexpr const char* barGap = "    ";
constexpr const char* cutMark = "…";

// Standard output is not a terminal (the keys still come from one): lines as a terminal's.
constexpr std::size_t fallbackWidth = 80;

// Laid out no narrower than the narrowest sheet, should the terminal shrink while it is shown:
// the terminal wraps what is wider.
TerminalSheet::Size laidOut(TerminalSheet::Size size) {
    return {std::max(size.columns, TerminalSheet::narrowestWidth), size.rows};
}

std::string sheetText(const char* key) {
    return QCoreApplication::translate("ShareImportView", key).toStdString();
}

void append(std::vector<std::string>& lines, const std::string& text, std::size_t width) {
    for (auto& line : platform::LineWrap::lines(text, width))
        lines.push_back(std::move(line));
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

std::vector<std::string> TerminalSheet::view(const share::ShareImportModel::Phase& phase,
                                             Size size) {
    const std::size_t width = std::max<std::size_t>(size.columns, 1);
    const bool ready = std::holds_alternative<share::ShareImportModel::Ready>(phase);
    const std::string cancel = sheetText("Cancel") + " (Esc)";
    const std::string title = sheetText("Add to Cuvo");
    const std::string save = sheetText("Save") + " (Enter)";

    // The window's title bar when it fits, Save and all, so that the title stays where it is
    // once Save comes; else the title above the keys.
    std::vector<std::string> lines;
    if (platform::LineWrap::columns(cancel + barGap + title + barGap + save) <= width) {
        lines.push_back(cancel + barGap + title + (ready ? barGap + save : ""));
    } else {
        append(lines, title, width);
        append(lines, cancel + (ready ? "   " + save : ""), width);
    }
    std::string rule;
    for (std::size_t i = 0; i < std::min(width, widestRule); ++i)
        rule += ruleCharacter;
    lines.push_back(rule);
    const std::size_t header = lines.size();

    std::string content = PreviewText::content(phase);
    if (content.ends_with('\n'))
        content.pop_back();
    append(lines, content, width);

    // One row stays free for the cursor, so that the view never scrolls its top away.
    if (size.rows > 0 && lines.size() > size.rows - 1) {
        const std::size_t kept = std::max(size.rows - 1, header + 1);
        lines.resize(kept - 1);
        lines.push_back(cutMark);
    }
    return lines;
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

void TerminalSheet::draw() {
    const auto& phase = model_.phase();
    if (shown_ && *shown_ == phase)
        return;
    shown_ = phase;
    std::string out;
    if (clearScreen_)
        out += clearWholeScreen;
    else if (drawnRows_ > 0)
        out += cursorUp(drawnRows_) + eraseBelow;
    clearScreen_ = false;
    const auto lines = view(phase, size_);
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
        model_.finish();
        return;
    }
    // A lone Escape is the key; Escape followed by more bytes is a cursor or function key.
    if (buffer[0] == escape) {
        if (count == 1)
            model_.finish();
        return;
    }
    for (ssize_t i = 0; i < count; ++i) {
        char key = buffer[i];
        if (key == 'q' || key == 'Q' || key == interrupt) {
            model_.finish();
            return;
        }
        if (key == '\r' || key == '\n') {
            if (const auto* ready = std::get_if<share::ShareImportModel::Ready>(&model_.phase())) {
                model::RecipeDraft draft = ready->draft;
                model_.commit(draft);
            }
            return;
        }
    }
}
