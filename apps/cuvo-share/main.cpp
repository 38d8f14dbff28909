// cuvo-share: the share sheet. Each argument is one shared item; the sheet imports the recipe,
// shows it, and on "Save" hands it to Cuvo.

#include "Arguments.h"
#include "PreviewText.h"
#include "TerminalSheet.h"
#include "Version.h"
#include "cuvo/share/ShareViewController.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

using namespace cuvo;

namespace {

enum ExitStatus { succeeded = 0, sheetFailed = 1, usageError = 2 };

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SIGINT, SIGTERM and SIGHUP end the sheet like "Cancel", through the event loop, so that a
// running import is stopped and its browser ended before the process exits.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t caughtSignal = 0;

void onSignal(int number) {
    caughtSignal = number;
    char byte = 1;
    [[maybe_unused]] auto written = write(signalPipe[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> endOnSignals(std::function<void()> cancel) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [cancel] {
        char byte;
        [[maybe_unused]] auto count = read(signalPipe[0], &byte, 1);
        cancel();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    return notifier;
}

int statusOf(const share::ShareImportModel& model) {
    if (caughtSignal)
        return 128 + caughtSignal;
    return std::holds_alternative<share::ShareImportModel::Failed>(model.phase()) ? sheetFailed
                                                                                  : succeeded;
}

// Without a display or a terminal: run the import, print the preview and the link that "Save"
// would open, and open nothing.
int printPreview(std::vector<share::SharedItem> items,
                 share::ShareImportModel::Importers importers) {
    // Declared before the controller: its destructor notifies the observer below once more.
    int status = succeeded;
    bool printed = false;
    share::ShareViewController controller(
        share::ExtensionContext{std::move(items), [] { QCoreApplication::quit(); }},
        std::move(importers));
    auto& model = controller.model();
    model.observe([&] {
        if (printed || std::holds_alternative<share::ShareImportModel::Loading>(model.phase()))
            return;
        printed = true;
        std::string out = PreviewText::content(model.phase());
        if (const auto* ready = std::get_if<share::ShareImportModel::Ready>(&model.phase())) {
            if (auto link = controller.handoffLink(ready->draft)) {
                out += "\n" + link->absoluteString() + "\n";
            } else {
                std::cerr << "cuvo-share: " << share::ShareImportModel::handoffMessage << "\n";
                status = sheetFailed;
            }
        } else {
            status = sheetFailed;
        }
        std::fputs(out.c_str(), stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    auto signalWatch = endOnSignals([&] { model.finish(); });
    controller.loadWithoutView();
    QCoreApplication::exec();
    return caughtSignal ? 128 + caughtSignal : status;
}

int showInTerminal(std::vector<share::SharedItem> items,
                   share::ShareImportModel::Importers importers) {
    share::ShareViewController controller(
        share::ExtensionContext{std::move(items), [] { QCoreApplication::quit(); }},
        std::move(importers));
    auto signalWatch = endOnSignals([&] { controller.model().finish(); });
    int status = succeeded;
    {
        TerminalSheet sheet(controller.model());
        controller.loadWithoutView();
        QCoreApplication::exec();
        status = statusOf(controller.model());
    }
    return status;
}

int showWindow(std::vector<share::SharedItem> items, share::ShareImportModel::Importers importers) {
    // The sheet closes and the request ends once the event loop has returned here.
    auto endRequest = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    share::ShareViewController controller(share::ExtensionContext{std::move(items), endRequest},
                                          std::move(importers));
    auto signalWatch = endOnSignals([&] { controller.model().finish(); });
    controller.loadView();
    controller.view()->show();
    QApplication::exec();
    int status = statusOf(controller.model());
    controller.view()->hide();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    apps::Arguments arguments;
    try {
        arguments = apps::Arguments::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const apps::CommandLine::UsageError& error) {
        std::cerr << "cuvo-share: " << error.what() << "\n\n" << apps::usageText;
        return usageError;
    }
    if (arguments.help) {
        std::cout << apps::usageText;
        return succeeded;
    }
    if (arguments.version) {
        std::cout << apps::Version::line("cuvo-share");
        return succeeded;
    }
    auto importers = share::ShareImportModel::Importers::standard(arguments.languageModelURL,
                                                                  arguments.modelName);
    std::signal(SIGPIPE, SIG_IGN);

    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) {
        QApplication app(argc, argv);
        return showWindow(std::move(arguments.items), std::move(importers));
    }
    QCoreApplication app(argc, argv);
    if (isatty(STDIN_FILENO))
        return showInTerminal(std::move(arguments.items), std::move(importers));
    return printPreview(std::move(arguments.items), std::move(importers));
}
