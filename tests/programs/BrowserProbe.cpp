// Starts a private browser as the importer does, shows a page with a script in it, and prints the
// browser's processes as the kernel sees them, in a process of its own: as root, a test runs it
// as another user to see the browser started by a user who is not root.
//
//   cuvo-browser-probe     one line a process: its type (the value of --type=, "browser" for the
//                          browser itself), then its Uid and Seccomp fields of /proc/PID/status
//                          ("renderer 65534 65534 65534 65534 2"); exit 1 with the error when the
//                          browser could not show the page

#include "cuvo/platform/ChromiumBrowser.h"
#include "support/ProcessTable.h"

#include <chrono>
#include <exception>
#include <iostream>

using namespace cuvo::platform;
using namespace std::chrono_literals;

int main() {
    try {
        ChromiumBrowser browser;
        browser.navigate(
            "data:text/html,<title>Probe</title><script>document.title += '!'</script>");
        const auto end = std::chrono::steady_clock::now() + 30s;
        browser.waitUntil(end, [&] { return !browser.isLoading(); });
        const auto title = browser.evaluate("document.title", end);
        if (!title || !title->asString() || *title->asString() != "Probe!") {
            std::cerr << "the page did not run its script\n";
            return 1;
        }
        for (const auto& process : testing_support::processTree(browser.processGroup())) {
            const auto at = process.commandLine.find("--type=");
            const std::string type = at == std::string::npos
                                         ? "browser"
                                         : process.commandLine.substr(
                                               at + 7, process.commandLine.find(' ', at) - at - 7);
            std::cout << type << ' ' << testing_support::statusField(process.pid, "Uid") << ' '
                      << testing_support::statusField(process.pid, "Seccomp") << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
