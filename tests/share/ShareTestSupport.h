#pragma once

// Helpers for the sheet's tests: one Qt application per test process, waiting on its event loop,
// and shared files made for a test.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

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

// A folder of files made for one test, removed with it.
class SharedFiles {
public:
    SharedFiles()
        : folder_(std::filesystem::temp_directory_path() /
                  ("cuvo-shared-files-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter_++))) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~SharedFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SharedFiles(const SharedFiles&) = delete;
    SharedFiles& operator=(const SharedFiles&) = delete;

    // Writes a file of this name into the folder; its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path folder_;
};

} // namespace share_testing
