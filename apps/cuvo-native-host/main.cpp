// The native-messaging host of the browser extension. The browser starts it for each shared tab,
// sends one message {"url": …, "html": …} on standard input, and ends it after the answer on
// standard output: {"started": true}, or {"started": false, "error": "…"}.

#include "PageMessage.h"
#include "SheetLauncher.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/NativeMessaging.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <unistd.h>

using namespace cuvo;

namespace {

// The sheet program is installed beside this host.
constexpr const char* sheetProgramName = "cuvo-share";

std::filesystem::path sheetProgram() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return sheetProgramName;
    return self.parent_path() / sheetProgramName;
}

std::string answer(bool started, const std::string& error = {}) {
    platform::JsonObject object{{"started", started}};
    if (!error.empty())
        object.emplace("error", error);
    return platform::Json::write(object);
}

} // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    std::string reply;
    int status = 0;
    try {
        const std::string message = platform::NativeMessaging::readMessage(STDIN_FILENO);
        const auto page = pageMessage(message);
        if (!page) {
            reply =
                answer(false, "The message must be a JSON object with text \"url\" and \"html\".");
            status = 1;
        } else {
            startSheet(sheetProgram(), *page);
            reply = answer(true);
        }
    } catch (const std::exception& error) {
        reply = answer(false, error.what());
        status = 1;
    }
    try {
        platform::NativeMessaging::writeMessage(STDOUT_FILENO, reply);
    } catch (const std::exception& error) {
        std::cerr << "cuvo-native-host: " << error.what() << '\n';
        return 1;
    }
    return status;
}
