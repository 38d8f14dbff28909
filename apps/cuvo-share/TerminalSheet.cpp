#include "TerminalSheet.h"

#include "PreviewText.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

using namespace cuvo;

namespace {

constexpr char escape = 0x1b;
constexpr char interrupt = 0x03; // Ctrl-C, read as a key while signals are off

std::string sheetText(const char* key) {
    return QCoreApplication::translate("ShareImportView", key).toStdString();
}

} // namespace

TerminalSheet::TerminalSheet(share::ShareImportModel& model) : model_(model) {
    if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
        termios raw = saved_;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        restored_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0;
    }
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

void TerminalSheet::draw() {
    const auto& phase = model_.phase();
    if (shown_ && *shown_ == phase)
        return;
    shown_ = phase;
    const bool ready = std::holds_alternative<share::ShareImportModel::Ready>(phase);
    std::string out = "\n" + sheetText("Cancel") + " (Esc)    " + sheetText("Add to Cuvo");
    if (ready)
        out += "    " + sheetText("Save") + " (Enter)";
    out += "\n────────────────────────────────────────\n";
    out += PreviewText::content(phase);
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
