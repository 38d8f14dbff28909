#pragma once

// The sheet in a terminal: the phase and the preview as text (SheetContent), Enter for "Save",
// Escape or q for "Cancel", the arrows, Page Up, Page Down and Space to scroll; of a document of
// several recipes, 1 to 9 choose a recipe or leave it out, and a all of them or none. Standard
// input is switched to single keys while the sheet is shown. Each phase's view replaces the one
// before in place, laid out for the terminal's width; a preview longer than the terminal is shown a
// screenful at a time under the bar, which stays in sight.

#include "cuvo/share/ShareImportModel.h"
#include "cuvo/share/SheetTextView.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <termios.h>
#include <vector>

class QSocketNotifier;

class TerminalSheet : public QObject {
public:
    static constexpr std::size_t narrowestWidth = cuvo::share::SheetTextView::narrowestWidth;

    using Size = cuvo::share::SheetTextView::Size;
    // The size of the terminal on standard output (or input); nothing when neither is one.
    static std::optional<Size> terminalSize();

    explicit TerminalSheet(cuvo::share::ShareImportModel& model);
    ~TerminalSheet() override;

    // The terminal changed its size: the view is drawn again for the new one.
    void resized();

private:
    void draw(bool force = false);
    void readKeys();
    // 1 to 9 choose a recipe of several or leave it out; a chooses all of them, or none.
    void choose(char key);
    // Moves the view by `lines` (negative: up) and draws it again.
    void scrollBy(long lines);
    // How far Page Up, Page Down and Space move the view.
    long pageLines() const;

    cuvo::share::ShareImportModel& model_;
    cuvo::share::ShareImportModel::ObserverToken observer_;
    std::unique_ptr<QSocketNotifier> keys_;
    termios saved_{};
    bool restored_ = true;
    Size size_;
    std::optional<cuvo::share::ShareImportModel::Phase> shown_;
    std::size_t scroll_ = 0;    // the first line of the content shown
    std::size_t drawnRows_ = 0; // rows of the view on screen, above the cursor
    bool clearScreen_ = false;  // after a resize, where the old view's rows are is not known
};
