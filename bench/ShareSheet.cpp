// The sheet's speed as a user meets it: the first paint of the sheet, and the whole run of
// cuvo-share from its start to the ready phase for page-script results of a complete page served
// on loopback (printed mode: the process ends as soon as the phase is ready).

#include "cuvo/share/ShareViewController.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

using namespace cuvo;

extern char** environ;

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_ShareSheet";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// From making the controller to the sheet's first paint (the loading phase).
void BM_SheetFirstPaint(benchmark::State& state) {
    application();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        share::ShareViewController controller(share::ExtensionContext{{}, [] {}}, nullptr);
        controller.loadView();
        FirstPaint watcher;
        controller.view()->installEventFilter(&watcher);
        controller.view()->show();
        while (!watcher.painted)
            QApplication::processEvents();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        controller.view()->removeEventFilter(&watcher);
    }
}
BENCHMARK(BM_SheetFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

const std::string completePage = R"(<!doctype html><html><head><title>Lemon Tart</title>
<script type="application/ld+json">{"@context":"https://schema.org","@type":"Recipe",
"name":"Lemon Tart","image":"PHOTO","author":{"@type":"Person","name":"Ana Ruiz"},
"recipeIngredient":["3 lemons","150 g sugar","3 eggs"],
"recipeInstructions":[{"@type":"HowToStep","text":"Bake the shell."}]}</script>
</head><body><p>A lemon tart.</p></body></html>)";

// From starting cuvo-share to its end, the ready phase printed (the photo loaded on loopback).
void BM_CuvoShareStartToReady(benchmark::State& state) {
    testing_support::LoopbackServer server;
    server.on("/photo.jpg",
              testing_support::HttpReply::bytes(
                  testing_support::jpegFile(testing_support::solidBitmap(1200, 800, 220, 180, 40)),
                  "image/jpeg"));
    // Argument 1: the page names a photo, which is downloaded, decoded and re-encoded before the
    // sheet is ready; 0: it names none, which shows the sheet's own share of the time.
    std::string page = completePage;
    page.replace(page.find("PHOTO"), 5, state.range(0) ? server.url("/photo.jpg") : "");
    auto htmlPath = std::filesystem::temp_directory_path() / "bench-share-page.html";
    std::ofstream(htmlPath) << page;
    const std::string program = (testing_support::binaryDir() / "apps" / "cuvo-share").string();
    const std::string pageURL = server.url("/lemon-tart");
    std::vector<std::string> argv{program, "--page-url", pageURL, "--page-html", htmlPath.string()};
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("DISPLAY=") &&
            !std::string_view(*e).starts_with("WAYLAND_DISPLAY="))
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        QElapsedTimer clock;
        clock.start();
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data()) != 0) {
            state.SkipWithError("cannot start cuvo-share");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cuvo-share did not end ready");
            break;
        }
    }
    std::filesystem::remove(htmlPath);
}
BENCHMARK(BM_CuvoShareStartToReady)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
