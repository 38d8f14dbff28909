#pragma once

// The sheet in a terminal: the phase and the preview as text, Enter for "Save", Escape or q for
// "Cancel". Standard input is switched to single keys while the sheet is shown.

#include "cuvo/share/ShareImportModel.h"

#include <QObject>
#include <memory>
#include <termios.h>

class QSocketNotifier;

class TerminalSheet : public QObject {
public:
    explicit TerminalSheet(cuvo::share::ShareImportModel& model);
    ~TerminalSheet() override;

private:
    void draw();
    void readKeys();

    cuvo::share::ShareImportModel& model_;
    cuvo::share::ShareImportModel::ObserverToken observer_;
    std::unique_ptr<QSocketNotifier> keys_;
    termios saved_{};
    bool restored_ = true;
    std::optional<cuvo::share::ShareImportModel::Phase> shown_;
};
