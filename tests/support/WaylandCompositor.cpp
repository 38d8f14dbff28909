#include "support/WaylandCompositor.h"

#include "support/ProgramRun.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

constexpr std::chrono::seconds startWait{20};

} // namespace

WaylandCompositor::WaylandCompositor() {
    namespace fs = std::filesystem;
    // Wayland clients and servers refuse a runtime folder that others can read.
    fs::permissions(folder_.path(), fs::perms::owner_all, fs::perm_options::replace);
    cuvo::platform::Process::Options options;
    options.arguments = {"weston", "--backend=headless-backend.so", "--socket=" + name_,
                         "--idle-time=0", "--no-config"};
    options.searchPath = true;
    options.environment = environmentWith({{"XDG_RUNTIME_DIR", folder_.path().string()},
                                           {"WAYLAND_DISPLAY", std::nullopt},
                                           {"DISPLAY", std::nullopt}});
    // A test that crashes takes its compositor with it.
    options.endsWithStarter = true;
    try {
        server_.emplace(options);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("weston did not start: ") + error.what());
    }
    const auto deadline = std::chrono::steady_clock::now() + startWait;
    while (!fs::exists(folder_ / name_)) {
        if (std::chrono::steady_clock::now() > deadline ||
            server_->waitUntil(std::chrono::steady_clock::now()))
            throw std::runtime_error("weston did not open its display");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace testing_support
