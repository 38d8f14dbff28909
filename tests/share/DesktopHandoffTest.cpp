// The handoff through the desktop: a test handler registered for the cuvo scheme in a temporary
// XDG data and configuration home records the link it receives.
//
// GIO reads the XDG folders once per process, so each desktop configuration runs in a process of
// its own: a death test in the "threadsafe" style, which starts this program afresh for it and
// sets the folders up there before anything looks up an application.

#include "ShareTestSupport.h"
#include "cuvo/document/ImageProcessing.h"
#include "cuvo/import/HandoffLink.h"
#include "cuvo/import/ImportRun.h"
#include "cuvo/model/ImportLink.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Base64.h"
#include "cuvo/share/ShareViewController.h"
#include "support/ImageFixtures.h"
#include "support/TemporaryDesktop.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include <QGuiApplication>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <thread>

using namespace cuvo;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using share_testing::runUntil;

namespace {

using testing_support::readFile;

// This process's desktop for its lifetime, with a handler for the cuvo scheme when asked for one.
// The handler writes its one argument to `received`.
class Desktop {
public:
    explicit Desktop(bool withHandler) : received_(desktop_.folder() / "received") {
        desktop_.applyToThisProcess();
        if (!withHandler)
            return;
        const auto handler = desktop_.script("cuvo-test-handler",
                                             "printf '%s' \"$1\" > '" + received_.string() + "'\n");
        desktop_.installApplication("cuvo-test-handler.desktop",
                                    "Name=Cuvo test handler\nExec=" + handler.string() +
                                        " %u\nMimeType=x-scheme-handler/cuvo;\nNoDisplay=true\n");
        desktop_.setDefault("x-scheme-handler/cuvo", "cuvo-test-handler.desktop");
    }
    // The link the handler wrote. A handler that is slow to start (a busy machine) is waited for.
    std::optional<std::string> receivedLink(std::chrono::seconds wait = 20s) const {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!fs::exists(received_) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        if (!fs::exists(received_))
            return std::nullopt;
        std::this_thread::sleep_for(50ms); // the handler may still be writing
        return readFile(received_);
    }

private:
    testing_support::TemporaryDesktop desktop_;
    fs::path received_;
};

// Ends the process of a case: 0 when everything in it passed, else 1 with its failures on
// standard error, which the test shows.
[[noreturn]] void endCase() {
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const auto& part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?",
                         part.line_number(), part.message());
    }
    std::fflush(nullptr);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

// Runs `body` in a process of its own (see above); passes when everything in it passed.
template <typename Body> void inOwnProcess(Body body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            endCase();
        },
        ::testing::ExitedWithCode(0), "");
}

// A photo that JPEG cannot squeeze: noise, so its link is far over the argument limit.
std::string noisyPhoto(int width, int height) {
    platform::Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels.resize(std::size_t(width) * height * 4);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
        bitmap.pixels[i] = (i % 4 == 3) ? 255 : std::uint8_t(random());
    return testing_support::jpegFile(bitmap);
}

model::RecipeDraft fileDraft() {
    model::RecipeDraft draft;
    draft.title = "Grandma’s Plum Cake";
    draft.summary = "Soft, fruity & quick: 1 + 1 = 2?";
    draft.yield = "8 slices";
    draft.totalMinutes = 75;
    draft.ingredients = {"500 g plums", "200 g flour", "3 eggs"};
    draft.steps = {model::RecipeStep(std::string("Batter"), {"Mix.", "Rest 10 min."}),
                   model::RecipeStep(std::nullopt, {"Bake at 180 °C."})};
    return draft;
}

std::optional<model::RecipeDraft> draftIn(const platform::Url& link) {
    for (const auto& [name, value] : link.queryItems())
        if (name == "json")
            if (auto json = platform::Base64::decode(value))
                return model::RecipeJSON::read(*json);
    return std::nullopt;
}

} // namespace

TEST(DesktopHandoff, ControllerSavesThroughTheDesktopAndFailsWithoutAHandler) {
    struct Case {
        const char* name;
        bool handler;
        std::optional<std::string> sourceURL;
        bool received; // whether the handler receives the link
    };
    // What was shown is what is handed over: a page's draft travels whole, with its address as
    // its source, as a file's does.
    std::vector<Case> cases = {
        {"a page's draft carries its address", true, "https://example.com/pie?x=1&y=2", true},
        {"a file's draft carries itself", true, std::nullopt, true},
        {"no handler: the handoff fails", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inOwnProcess([&] {
            share_testing::application();
            Desktop desktop(c.handler);
            int completed = 0;
            share::ShareViewController controller(share::ExtensionContext{{}, [&] { ++completed; }},
                                                  nullptr);
            controller.loadView();
            EXPECT_EQ(controller.preferredContentSize(), QSize(420, 480));
            auto& model = controller.model();
            ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
            EXPECT_EQ(std::get<share::ShareImportModel::Failed>(model.phase()).message,
                      import::ImportRun::noPageMessage)
                << "no items: nothing to import";
            auto draft = fileDraft();
            if (c.sourceURL)
                draft.sourceURL = platform::Url::parse(*c.sourceURL);
            model.setPhase(share::ShareImportModel::Ready{draft});
            model.commit(draft);
            ASSERT_TRUE(runUntil([&] { return !model.isSaving(); }, 10s));
            if (!c.received) {
                ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Ready>(model.phase()));
                const auto& ready = std::get<share::ShareImportModel::Ready>(model.phase());
                EXPECT_EQ(ready.draft, draft) << "the draft stays";
                EXPECT_EQ(ready.handoffError, "No application is set to open cuvo links.");
                share_testing::runFor(900ms);
                EXPECT_EQ(completed, 0) << "the sheet stays open";
                return;
            }
            EXPECT_TRUE(std::holds_alternative<share::ShareImportModel::Saved>(model.phase()));
            auto received = desktop.receivedLink();
            ASSERT_TRUE(received);
            auto link = platform::Url::parse(*received);
            ASSERT_TRUE(link);
            EXPECT_EQ(link->host(), "draft");
            EXPECT_EQ(draftIn(*link), draft);
            ASSERT_TRUE(runUntil([&] { return completed > 0; }, 5s));
            EXPECT_EQ(completed, 1);
        });
    }
}

TEST(DesktopHandoff, DraftWithALargePhotoReachesTheHandlerWhole) {
    inOwnProcess([] {
        share_testing::application();
        Desktop desktop(true);
        auto draft = fileDraft();
        draft.imageData = noisyPhoto(2400, 1600);
        ASSERT_GT(draft.imageData->size(), 150'000u);

        // The link as the picture rule alone would make it is too long to pass to any program.
        auto unshrunk = model::ImportLink::url(draft, document::ImageProcessing::reencodedJpeg);
        ASSERT_TRUE(unshrunk);
        ASSERT_GE(unshrunk->absoluteString().size(), import::HandoffLink::argumentLimit);

        share::ShareViewController controller(share::ExtensionContext{{}, [] {}}, nullptr);
        controller.loadView();
        auto& model = controller.model();
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
        model.setPhase(share::ShareImportModel::Ready{draft});
        model.commit(draft);
        ASSERT_TRUE(runUntil([&] { return !model.isSaving(); }, 10s));
        ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Saved>(model.phase()));

        auto received = desktop.receivedLink();
        ASSERT_TRUE(received);
        EXPECT_LT(received->size(), import::HandoffLink::argumentLimit);
        EXPECT_EQ(*received, controller.handoffLink(draft)->absoluteString());
        auto link = platform::Url::parse(*received);
        ASSERT_TRUE(link);
        auto travelled = draftIn(*link);
        ASSERT_TRUE(travelled) << "the whole draft arrives and reads back";
        ASSERT_TRUE(travelled->imageData) << "with a smaller photo, not without one";
        auto photo = document::ImageProcessing::image(*travelled->imageData, 10000);
        ASSERT_TRUE(photo);
        EXPECT_LE(std::max(photo->width, photo->height), 600);
        EXPECT_NEAR(double(photo->width) / photo->height, 1.5, 0.02) << "proportions kept";
        auto rest = *travelled;
        rest.imageData = draft.imageData;
        EXPECT_EQ(rest, draft) << "everything but the photo travels unchanged";
    });
}

// The window on a real X display, the real cuvo-save as the link's handler: Save puts the recipe
// in the folder, then the sheet says so and closes.
TEST(DesktopHandoff, SaveInTheWindowOnADisplayKeepsTheRecipe) {
    // The X keyboard library hands strndup a buffer with its length and no terminating NUL, which
    // is allowed; the sanitizer's strict string checks of the test runs would call it a fault.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::optional<std::string> savedSanitizer =
        sanitizer ? std::optional<std::string>(sanitizer) : std::nullopt;
    if (savedSanitizer)
        setenv("ASAN_OPTIONS", (*savedSanitizer + ":strict_string_checks=0").c_str(), 1);
    inOwnProcess([] {
        testing_support::VirtualDisplay display;
        testing_support::TemporaryDesktop desktop;
        desktop.installApplication(
            "cuvo-save.desktop",
            "Name=Cuvo\nExec=" + (testing_support::binaryDir() / "apps" / "cuvo-save").string() +
                " %u\nMimeType=x-scheme-handler/cuvo;\nNoDisplay=true\n");
        desktop.indexApplications();
        desktop.applyToThisProcess();
        const fs::path recipes = desktop.folder() / "recipes";
        setenv("CUVO_RECIPES_DIR", recipes.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        share_testing::application();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");

        int completed = 0;
        share::ShareViewController controller(share::ExtensionContext{{}, [&] { ++completed; }},
                                              nullptr);
        controller.loadView();
        controller.view()->show();
        auto& model = controller.model();
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
        model.setPhase(share::ShareImportModel::Ready{fileDraft()});
        ASSERT_TRUE(runUntil([&] { return controller.view()->isVisible(); }));
        auto* save = controller.view()->findChild<QPushButton*>("saveButton");
        ASSERT_TRUE(save && save->isVisible());
        save->click();
        ASSERT_TRUE(runUntil([&] { return completed > 0; }, 30s));
        EXPECT_TRUE(fs::exists(recipes / "Grandma’s Plum Cake" / "recipe.json"));
    });
    if (savedSanitizer)
        setenv("ASAN_OPTIONS", savedSanitizer->c_str(), 1);
}

// Cancel while saving, before the receiver has taken the link: the receiver starts all the same
// (here a second late), finds the Save withdrawn, and writes nothing.
TEST(DesktopHandoff, CancelBeforeTheReceiverTakesTheLinkWritesNothing) {
    inOwnProcess([] {
        testing_support::TemporaryDesktop desktop;
        const fs::path recipes = desktop.folder() / "recipes";
        // Named as the receiver is, so that the sheet waits for it as it waits for the receiver.
        const auto receiver = desktop.script(
            "cuvo-save", "sleep 1\nexec '" +
                             (testing_support::binaryDir() / "apps" / "cuvo-save").string() +
                             "' \"$@\" 2> '" + (desktop.folder() / "said").string() + "'\n");
        desktop.installApplication("cuvo-save.desktop",
                                   "Name=Cuvo\nExec=" + receiver.string() +
                                       " %u\nMimeType=x-scheme-handler/cuvo;\nNoDisplay=true\n");
        desktop.setDefault("x-scheme-handler/cuvo", "cuvo-save.desktop");
        desktop.applyToThisProcess();
        setenv("CUVO_RECIPES_DIR", recipes.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        share_testing::application();

        int completed = 0;
        share::ShareViewController controller(share::ExtensionContext{{}, [&] { ++completed; }},
                                              nullptr);
        controller.loadWithoutView();
        auto& model = controller.model();
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
        const auto draft = fileDraft();
        model.setPhase(share::ShareImportModel::Ready{draft});
        model.commit(draft);
        ASSERT_TRUE(model.isSaving());
        EXPECT_TRUE(model.cancel());
        EXPECT_EQ(completed, 1) << "the sheet closes at once";

        const auto said = desktop.folder() / "said";
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (readFile(said).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        EXPECT_NE(readFile(said).find("cancelled"), std::string::npos) << readFile(said);
        EXPECT_FALSE(fs::exists(recipes)) << "nothing was written";
    });
}

// A text file of three recipes shared to the sheet, the real cuvo-save as the link's handler:
// Save hands over the two recipes left chosen, each in a link of its own with its receipt, and
// each becomes a folder of its own.
TEST(DesktopHandoff, TheChosenRecipesOfADocumentAreSavedEachInItsOwnFolder) {
    inOwnProcess([] {
        testing_support::TemporaryDesktop desktop;
        desktop.installApplication(
            "cuvo-save.desktop",
            "Name=Cuvo\nExec=" + (testing_support::binaryDir() / "apps" / "cuvo-save").string() +
                " %u\nMimeType=x-scheme-handler/cuvo;\nNoDisplay=true\n");
        desktop.setDefault("x-scheme-handler/cuvo", "cuvo-save.desktop");
        desktop.applyToThisProcess();
        const fs::path recipes = desktop.folder() / "recipes";
        setenv("CUVO_RECIPES_DIR", recipes.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        share_testing::application();

        int completed = 0;
        share::ShareViewController controller(
            share::ExtensionContext{
                {import::SharedFile{
                    testing_support::fixturePath("document/three-recipes.txt").string()}},
                [&] { ++completed; }},
            nullptr);
        controller.loadWithoutView();
        auto& model = controller.model();
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
        const auto* ready = std::get_if<share::ShareImportModel::Ready>(&model.phase());
        ASSERT_TRUE(ready);
        ASSERT_EQ(ready->recipeCount(), 3u);
        model.choose(1, false);
        model.commitChosen();
        ASSERT_TRUE(runUntil([&] { return completed > 0; }, 60s));
        EXPECT_TRUE(std::holds_alternative<share::ShareImportModel::Saved>(model.phase()));
        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator(recipes))
            folders.push_back(entry.path().filename().string());
        std::ranges::sort(folders);
        EXPECT_EQ(folders, (std::vector<std::string>{"Lemon Drizzle Cake", "Pancakes"}));
        EXPECT_NE(readFile(recipes / "Pancakes" / "recipe.json").find("200 g plain flour"),
                  std::string::npos);
        EXPECT_EQ(readFile(recipes / "Pancakes" / "recipe.json").find("400 g tinned tomatoes"),
                  std::string::npos)
            << "no line of another recipe";
    });
}
