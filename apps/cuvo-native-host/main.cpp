// The native-messaging host of the browser extension. The browser starts it for each shared tab,
// sends one message on standard input, {"url": …, "html": …} for a page or {"document": …} for a
// PDF or a picture that the browser shows on its own, and ends it after the answer on standard
// output: {"started": true}, or {"started": false, "error": "…"}. A document is downloaded before
// the answer, so that the toolbar can show why it could not be had.

#include "DocumentDownload.h"
#include "ExtensionMessage.h"
#include "SheetLauncher.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/NativeMessaging.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <unistd.h>
#include <variant>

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
        const auto shared = extensionMessage(message);
        if (!shared) {
            reply = answer(false, "The message must be a JSON object with text \"url\" and "
                                  "\"html\", or with text \"document\".");
            status = 1;
        } else if (const auto* page = std::get_if<PageMessage>(&*shared)) {
            startSheet(sheetProgram(), *page);
            reply = answer(true);
        } else {
            const auto& document = std::get<DocumentMessage>(*shared);
            startSheet(sheetProgram(), downloadDocument(document.url));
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
