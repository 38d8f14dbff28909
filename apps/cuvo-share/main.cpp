// cuvo-share: the share sheet. Each argument is one shared item; the sheet imports the recipe,
// shows it, and on "Save" hands it to Cuvo.

#include "Arguments.h"
#include "TerminalSheet.h"
#include "Version.h"
#include "WindowPlatform.h"
#include "cuvo/import/StandardImporter.h"
#include "cuvo/share/ShareViewController.h"
#include "cuvo/share/SheetContent.h"
#include "cuvo/store/LinkImports.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <variant>

using namespace cuvo;

namespace {

enum ExitStatus { succeeded = 0, sheetFailed = 1, usageError = 2, linkNotShown = 3 };

static_assert(TerminalSheet::narrowestWidth == 30, "the usage text names the narrowest terminal");

// SIGINT, SIGTERM and SIGHUP end the sheet like "Cancel", through the event loop, so that a
// running import is stopped and its browser ended before the process exits. SIGWINCH, watched
// while the sheet is in a terminal, redraws it for the terminal's new size.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t caughtSignal = 0;

void onSignal(int number) {
    if (number != SIGWINCH)
        caughtSignal = number;
    auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] auto written = write(signalPipe[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> endOnSignals(std::function<void()> cancel,
                                              std::function<void()> resized = nullptr) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [cancel, resized] {
        unsigned char byte = 0;
        if (read(signalPipe[0], &byte, 1) != 1)
            return;
        if (byte == SIGWINCH) {
            if (resized)
                resized();
            return;
        }
        cancel();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    if (resized)
        sigaction(SIGWINCH, &action, nullptr);
    return notifier;
}

int statusOf(const share::ShareImportModel& model) {
    if (caughtSignal)
        return 128 + caughtSignal;
    return std::holds_alternative<share::ShareImportModel::Failed>(model.phase()) ? sheetFailed
                                                                                  : succeeded;
}

// Without a display or a terminal: run the import, print the preview and the link that "Save"
// would open (one per recipe of a document of several), and open nothing.
int printPreview(std::vector<import::SharedItem> items,
                 std::unique_ptr<import::Importer> importer) {
    // Declared before the controller: its destructor notifies the observer below once more.
    int status = succeeded;
    bool printed = false;
    share::ShareViewController controller(
        share::ExtensionContext{std::move(items), [] { QCoreApplication::quit(); }},
        std::move(importer));
    auto& model = controller.model();
    model.observe([&] {
        if (printed || std::holds_alternative<share::ShareImportModel::Loading>(model.phase()))
            return;
        printed = true;
        std::string out = share::SheetContent::text(share::SheetContent::of(model.phase()));
        if (const auto* ready = std::get_if<share::ShareImportModel::Ready>(&model.phase())) {
            // One link per recipe, as Save would open them.
            out += "\n";
            for (const model::RecipeDraft& draft : ready->chosenRecipes()) {
                if (auto link = share::ShareViewController::handoffLink(draft)) {
                    out += link->absoluteString() + "\n";
                } else {
                    std::cerr << "cuvo-share: " << share::ShareImportModel::handoffMessage << "\n";
                    status = sheetFailed;
                }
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

int showInTerminal(std::vector<import::SharedItem> items,
                   std::unique_ptr<import::Importer> importer) {
    share::ShareViewController controller(
        share::ExtensionContext{std::move(items), [] { QCoreApplication::quit(); }},
        std::move(importer));
    std::optional<TerminalSheet> sheet;
    auto signalWatch = endOnSignals([&] { controller.model().cancel(); },
                                    [&] {
                                        if (sheet)
                                            sheet->resized();
                                    });
    int status = succeeded;
    {
        sheet.emplace(controller.model());
        controller.loadWithoutView();
        QCoreApplication::exec();
        status = statusOf(controller.model());
        sheet.reset();
    }
    return status;
}

int showWindow(std::vector<import::SharedItem> items, std::unique_ptr<import::Importer> importer) {
    // The sheet closes and the request ends once the event loop has returned here.
    auto endRequest = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    share::ShareViewController controller(share::ExtensionContext{std::move(items), endRequest},
                                          std::move(importer));
    auto signalWatch = endOnSignals([&] { controller.model().cancel(); });
    controller.loadView();
    controller.view()->show();
    QApplication::exec();
    int status = statusOf(controller.model());
    controller.view()->hide();
    return status;
}

// What the file chooser offers first: the kinds of file the sheet imports.
constexpr const char* chooserFilter =
    "PDFs, pictures and text (*.pdf *.png *.jpg *.jpeg *.heic *.heif *.gif *.tif *.tiff *.webp "
    "*.bmp *.txt *.text *.md *.markdown);;All files (*)";

// The files to share, asked for when the sheet was started with none (from the applications
// menu); empty when the user cancels.
std::vector<import::SharedItem> chosenFiles() {
    const QStringList paths = QFileDialog::getOpenFileNames(
        nullptr, QStringLiteral("Add to Cuvo"), QDir::homePath(), QString::fromUtf8(chooserFilter));
    std::vector<import::SharedItem> items;
    for (const QString& path : paths)
        items.push_back(import::SharedFile{path.toStdString()});
    return items;
}

} // namespace

int main(int argc, char** argv) {
    apps::Arguments arguments;
    try {
        arguments = apps::Arguments::parse(
            std::vector<std::string>(argv + 1, argv + argc),
            store::LinkImports::allowLocalNetwork(store::ConfigFile::processEnvironment()));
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
    auto importer = std::make_unique<import::StandardImporter>(
        import::StandardImporter::optionsNaming(arguments.languageModelURL, arguments.modelName));
    std::signal(SIGPIPE, SIG_IGN);

    const auto window = WindowPlatform::find();
    if (const auto* usable = std::get_if<WindowPlatform::Usable>(&window)) {
        // The platform that was checked, not one Qt would pick for itself and might not open.
        std::string program = argv[0], option = "-platform", platform = usable->platform;
        std::vector<char*> qtArguments{program.data(), option.data(), platform.data(), nullptr};
        int qtCount = 3;
        QApplication app(qtCount, qtArguments.data());
        if (arguments.items.empty()) {
            arguments.items = chosenFiles();
            if (arguments.items.empty())
                return succeeded;
        }
        return showWindow(std::move(arguments.items), std::move(importer));
    }
    if (arguments.items.empty()) {
        std::cerr << "cuvo-share: --choose needs a display to ask for the files: name them "
                     "instead\n\n"
                  << apps::usageText;
        return usageError;
    }
    QCoreApplication app(argc, argv);
    std::optional<TerminalSheet::Size> terminal;
    if (isatty(STDIN_FILENO))
        terminal = TerminalSheet::terminalSize().value_or(TerminalSheet::Size{});
    const bool tooNarrow =
        terminal && terminal->columns > 0 && terminal->columns < TerminalSheet::narrowestWidth;
    const bool inTerminal = terminal && !tooNarrow;
    if (const auto& reason = std::get<WindowPlatform::Unusable>(window).reason; !reason.empty())
        std::cerr << "cuvo-share: " << reason
                  << (inTerminal ? "; showing the sheet as text.\n"
                                 : "; printing the sheet instead.\n");
    if (tooNarrow)
        std::cerr << "cuvo-share: the terminal is narrower than " << TerminalSheet::narrowestWidth
                  << " columns; printing the sheet instead.\n";
    if (inTerminal)
        return showInTerminal(std::move(arguments.items), std::move(importer));
    if (arguments.link) {
        // Another program sent it: nothing is fetched or printed that the user has not seen.
        std::cerr << "cuvo-share: there is no display or terminal to show the link on\n";
        return linkNotShown;
    }
    return printPreview(std::move(arguments.items), std::move(importer));
}
