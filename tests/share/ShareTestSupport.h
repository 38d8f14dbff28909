#pragma once

// Helpers for the sheet's tests: one Qt application per test process, and waiting on its event
// loop.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <functional>

namespace share_testing {

// The test process's application (offscreen under ctest), made on first use and kept to the end.
inline QApplication& application() {
    static int argc = 1;
    static char name[] = "share_tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv); // outlives every test; never destroyed
    return *app;
}

// Runs the event loop until `done` holds or `timeout` passes; whether `done` held.
inline bool runUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    application();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for `duration`.
inline void runFor(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() >= duration.count(); }, duration * 2);
}

} // namespace share_testing
