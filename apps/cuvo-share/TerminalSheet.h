#pragma once

// The sheet in a terminal: the phase and the preview as text, Enter for "Save", Escape or q for
// "Cancel". Standard input is switched to single keys while the sheet is shown. Each phase's
// view replaces the one before in place, laid out for the terminal's width and cut to its height
// so that the bar with the keys stays in sight.

#include "cuvo/share/ShareImportModel.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <termios.h>
#include <vector>

class QSocketNotifier;

class TerminalSheet : public QObject {
public:
    // Narrower than this, the bar and the preview no longer read as a sheet: the sheet is
    // printed instead.
    static constexpr std::size_t narrowestWidth = 30;

    struct Size {
        std::size_t columns = 0;
        std::size_t rows = 0; // 0: unknown, nothing is cut
    };
    // The size of the terminal on standard output (or input); nothing when neither is one.
    static std::optional<Size> terminalSize();

    // The lines of one view, at most `size.columns` wide and, when the rows are known, fewer
    // than them.
    static std::vector<std::string> view(const cuvo::share::ShareImportModel::Phase& phase,
                                         Size size);

    explicit TerminalSheet(cuvo::share::ShareImportModel& model);
    ~TerminalSheet() override;

    // The terminal changed its size: the view is drawn again for the new one.
    void resized();

private:
    void draw();
    void readKeys();

    cuvo::share::ShareImportModel& model_;
    cuvo::share::ShareImportModel::ObserverToken observer_;
    std::unique_ptr<QSocketNotifier> keys_;
    termios saved_{};
    bool restored_ = true;
    Size size_;
    std::optional<cuvo::share::ShareImportModel::Phase> shown_;
    std::size_t drawnRows_ = 0; // rows of the view on screen, above the cursor
    bool clearScreen_ = false;  // after a resize, where the old view's rows are is not known
};
