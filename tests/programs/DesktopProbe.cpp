// Looks up and opens through the desktop as the system does, in a process of its own: GIO reads
// the XDG folders once per process, so each desktop configuration a test makes needs a process
// that starts with it. Prints what happened; the tests judge it.
//
//   cuvo-desktop-probe default TYPE      the default application: id, name, icon, file and the
//                                        words of Exec, each ended by a NUL; exit 3 when none
//   cuvo-desktop-probe handler SCHEME    DesktopLink::defaultHandler; exit 3 when none
//   cuvo-desktop-probe open LINK [--reporting PROGRAM]... [--launch-wait-ms N]
//                                [--cancel-after-ms N]
//                                        "taken" or "refused" on a line, then the handler's
//                                        output or the message
//   cuvo-desktop-probe notifications     "connected" or "none": DesktopNotifications::connect()

#include "cuvo/platform/DesktopApplication.h"
#include "cuvo/platform/DesktopLink.h"
#include "cuvo/platform/DesktopNotifications.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace cuvo::platform;

namespace {

constexpr int usageStatus = 2;
constexpr int nothingStatus = 3;

int openLink(const std::vector<std::string>& arguments) {
    const auto link = Url::parse(arguments.at(0));
    if (!link)
        return usageStatus;
    DesktopLink::Options options;
    std::atomic<bool> cancelled = false;
    std::optional<std::chrono::milliseconds> cancelAfter;
    for (std::size_t i = 1; i + 1 < arguments.size(); i += 2) {
        const auto& name = arguments[i];
        const auto& value = arguments[i + 1];
        if (name == "--reporting")
            options.reportingPrograms.push_back(value);
        else if (name == "--launch-wait-ms")
            options.launchWait = std::chrono::milliseconds(std::stoi(value));
        else if (name == "--cancel-after-ms")
            cancelAfter = std::chrono::milliseconds(std::stoi(value));
        else
            return usageStatus;
    }
    std::jthread canceller;
    if (cancelAfter) {
        options.cancelled = &cancelled;
        canceller = std::jthread([&] {
            std::this_thread::sleep_for(*cancelAfter);
            cancelled = true;
        });
    }
    try {
        const auto taken = DesktopLink::open(*link, options);
        std::cout << "taken\n" << taken.output;
    } catch (const DesktopLink::Refused& refusal) {
        std::cout << "refused\n" << refusal.what();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return usageStatus;
    const auto& command = arguments[0];
    if (command == "default" && arguments.size() == 2) {
        const auto application = DesktopApplication::defaultFor(arguments[1]);
        if (!application)
            return nothingStatus;
        for (const auto& field : {application->id, application->name,
                                  application->icon.value_or(""), application->file})
            std::cout << field << '\0';
        for (const auto& word : application->exec)
            std::cout << word << '\0';
        return 0;
    }
    if (command == "handler" && arguments.size() == 2) {
        const auto handler = DesktopLink::defaultHandler(arguments[1]);
        if (!handler)
            return nothingStatus;
        std::cout << *handler;
        return 0;
    }
    if (command == "open" && arguments.size() >= 2)
        return openLink({arguments.begin() + 1, arguments.end()});
    if (command == "notifications" && arguments.size() == 1) {
        std::cout << (DesktopNotifications::connect() ? "connected" : "none");
        return 0;
    }
    return usageStatus;
}
