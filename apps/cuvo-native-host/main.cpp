// The native-messaging host of the browser extension. The browser starts it for each shared tab,
// sends one message on standard input, {"url": …, "html": …} for a page or {"document": …} for a
// PDF or a picture that the browser shows on its own, and gets the answer on standard output:
// {"started": true}, or {"started": false, "error": "…"}. A document is downloaded before the
// answer, so that the toolbar can show why it could not be had. After a start the host stays until
// the sheet closes, so that the extension, whose port ends with the host, knows the tab's sheet is
// open; a browser that closes the host's input sooner ends it, and the sheet runs on.

#include "CommandLine.h"
#include "DocumentDownload.h"
#include "ExtensionMessage.h"
#include "SheetLauncher.h"
#include "SheetProgram.h"
#include "Version.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/NativeMessaging.h"
#include "cuvo/platform/Process.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <unistd.h>
#include <variant>
#include <vector>

using namespace cuvo;

namespace {

constexpr const char* programName = "cuvo-native-host";

constexpr const char* helpText =
    "usage: cuvo-native-host [ORIGIN | MANIFEST EXTENSION-ID] (started by the browser)\n"
    "       cuvo-native-host --help | --version\n"
    "\n"
    "The native-messaging host of the Cuvo browser extension. The browser starts it for each\n"
    "shared tab and sends one message on standard input, a 32-bit length in native byte order\n"
    "followed by that much JSON:\n"
    "  {\"url\": URL, \"html\": HTML}  a page and its HTML, shown in cuvo-share\n"
    "  {\"document\": URL}           a PDF or a picture, downloaded, then shown in cuvo-share\n"
    "It answers in the same framing: {\"started\": true}, or {\"started\": false, \"error\": …}\n"
    "with the reason. After a start it stays until the sheet closes, or until the browser closes\n"
    "its standard input (the sheet runs on).\n"
    "The arguments that browsers pass (the caller's origin, a parent window, a manifest path\n"
    "and an extension id) are ignored.\n"
    "\n"
    "  --help     show this help\n"
    "  --version  print the version\n"
    "\n"
    "Exit status: 0 the sheet was started, 1 the message was wrong or the sheet could not be\n"
    "started (the answer says why).\n";

std::string answer(bool started, const std::string& error = {}) {
    platform::JsonObject object{{"started", started}};
    if (!error.empty())
        object.emplace("error", error);
    return platform::Json::write(object);
}

} // namespace

int main(int argc, char** argv) {
    // Browsers pass arguments of their own, which the host has no use for; only a person asks for
    // help or the version.
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (apps::CommandLine::asksForHelp(words)) {
        std::cout << helpText;
        return 0;
    }
    if (apps::Version::isAsked(words)) {
        std::cout << apps::Version::line(programName);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::string reply;
    int status = 0;
    std::optional<platform::Process> sheet;
    try {
        const std::string message = platform::NativeMessaging::readMessage(STDIN_FILENO);
        const auto shared = extensionMessage(message);
        if (!shared) {
            reply = answer(false, "The message must be a JSON object with text \"url\" and "
                                  "\"html\", or with text \"document\".");
            status = 1;
        } else if (const auto* page = std::get_if<PageMessage>(&*shared)) {
            sheet = startSheet(apps::SheetProgram::path(), *page);
            reply = answer(true);
        } else {
            const auto& document = std::get<DocumentMessage>(*shared);
            sheet = startSheet(apps::SheetProgram::path(), downloadDocument(document.url));
            reply = answer(true);
        }
    } catch (const std::exception& error) {
        reply = answer(false, error.what());
        status = 1;
    }
    try {
        platform::NativeMessaging::writeMessage(STDOUT_FILENO, reply);
    } catch (const std::exception& error) {
        std::cerr << programName << ": " << error.what() << '\n';
        if (sheet)
            sheet->leaveRunning();
        return 1;
    }
    if (sheet)
        awaitSheet(*sheet, STDIN_FILENO);
    return status;
}
