// Which shared item the model imports, and how it reports the outcome. The importers here record
// what they are given, so each case shows the route that the model took.

#include "ShareTestSupport.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/share/MainThread.h"
#include "cuvo/share/ShareImportModel.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/PdfWriter.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace cuvo;

using namespace std::chrono_literals;
using share_testing::runUntil;
using Phase = share::ShareImportModel::Phase;

namespace {

const std::string pdfBytes = "%PDF-1.4\n% a document\n";
const std::string pngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "an image";

struct Calls {
    std::mutex mutex;
    std::vector<std::string> log;
    void add(std::string entry) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(entry));
    }
    std::vector<std::string> all() {
        std::lock_guard lock(mutex);
        return log;
    }
};

model::RecipeDraft draftTitled(std::string title, bool complete = true) {
    model::RecipeDraft draft;
    draft.title = std::move(title);
    if (complete) {
        draft.ingredients = {"1 egg"};
        draft.steps = {model::RecipeStep(std::nullopt, {"Cook it."})};
    }
    return draft;
}

// Importers that log each call; the document importer answers with the type of the first file.
share::ShareImportModel::Importers recording(std::shared_ptr<Calls> calls) {
    share::ShareImportModel::Importers importers;
    importers.supportedTypes = [] {
        return std::vector<platform::UTType>{platform::UTType::pdf, platform::UTType::image};
    };
    importers.documentDraft =
        [calls](const std::vector<share::ShareImportModel::DocumentFile>& files) {
            std::string entry = "document";
            for (const auto& file : files)
                entry += (entry == "document" ? " " : ", ") + file.type.identifier() + " " +
                         file.name + " " + std::to_string(file.data.size());
            calls->add(entry);
            return share::ShareImportModel::DocumentDraft{
                draftTitled("from " + files.front().type.identifier()), std::nullopt};
        };
    importers.parse = [calls](const std::string& html, const platform::Url& url) {
        calls->add("parse " + url.absoluteString() + " " + html);
        if (html == "complete")
            return draftTitled("parsed");
        if (html == "incomplete")
            return draftTitled("parsed", false);
        throw std::runtime_error("no recipe in the HTML");
    };
    importers.loadImage = [calls](model::RecipeDraft& draft) {
        calls->add("loadImage");
        draft.imageData = "photo";
    };
    importers.fetchDraft = [calls](const platform::Url& url) {
        calls->add("fetch " + url.absoluteString());
        if (url.absoluteString().find("missing") != std::string::npos)
            throw std::runtime_error("The server answered with HTTP status 404.");
        return draftTitled("fetched");
    };
    return importers;
}

share::SharedItem page(const std::string& url, const std::string& html) {
    return share::SharedPage{url, html};
}

share::SharedItem link(const std::string& text) {
    return *platform::Url::parse(text);
}

share::SharedItem file(std::string path) {
    return share::SharedFile{std::move(path)};
}

struct Route {
    const char* name;
    std::function<std::vector<share::SharedItem>()> items;
    std::vector<std::string> calls;
    Phase phase;
    std::optional<std::string> pageURL;
};

Phase ready(std::string title, bool withPhoto = false,
            std::optional<std::string> notice = std::nullopt) {
    auto draft = draftTitled(std::move(title));
    if (withPhoto)
        draft.imageData = "photo";
    return share::ShareImportModel::Ready{draft, std::nullopt, std::move(notice)};
}

const share::ShareImportModel::Failed noPage{share::ShareImportModel::noPageMessage};

// The files are made in `files`; their types are told from their bytes, as for any shared file.
std::vector<Route> routes(const share_testing::SharedFiles& files) {
    const auto pdf = files.write("recipe.pdf", pdfBytes);
    const auto otherPdf = files.write("other.pdf", pdfBytes + "% more\n");
    const auto thirdPdf = files.write("third.pdf", pdfBytes);
    const auto png = files.write("photo.png", pngBytes);
    const auto left = files.write("left.png", pngBytes + "left");
    const auto right = files.write("right.png", pngBytes + "right!");
    const auto words = files.write("notes.txt", "plain words");
    const auto asPng = [](const std::string& name, const std::string& bytes) {
        return "public.image " + name + " " + std::to_string(bytes.size());
    };
    return {
        {"no items", [] { return std::vector<share::SharedItem>{}; }, {}, noPage, std::nullopt},
        {"a PDF wins over an image and a page, wherever it is",
         [=] {
             return std::vector{file(png), page("https://example.com/r", "complete"), file(pdf)};
         },
         {"document com.adobe.pdf recipe.pdf " + std::to_string(pdfBytes.size())},
         ready("from com.adobe.pdf"),
         std::nullopt},
        {"an image wins over a page, as the general image type",
         [=] {
             return std::vector{page("https://example.com/r", "complete"), file(png)};
         },
         {"document " + asPng("photo.png", pngBytes)},
         ready("from public.image"),
         std::nullopt},
        {"a file that cannot be read is passed over for the next file",
         [=] {
             return std::vector{file("/nonexistent/recipe.pdf"), file(png)};
         },
         {"document " + asPng("photo.png", pngBytes)},
         ready("from public.image"),
         std::nullopt},
        {"several pictures are the pages of one document, in the order shared",
         [=] {
             return std::vector{file(right), page("https://example.com/r", "complete"), file(words),
                                file(left), file(png)};
         },
         {"document " + asPng("right.png", pngBytes + "right!") + ", " +
          asPng("left.png", pngBytes + "left") + ", " + asPng("photo.png", pngBytes)},
         ready("from public.image"),
         std::nullopt},
        {"a picture that cannot be read is left out of the pages",
         [=] {
             return std::vector{file(left), file("/nonexistent/middle.png"), file(right)};
         },
         {"document " + asPng("left.png", pngBytes + "left") + ", " +
          asPng("right.png", pngBytes + "right!")},
         ready("from public.image"),
         std::nullopt},
        {"a PDF shared with pictures is read alone",
         [=] {
             return std::vector{file(left), file(pdf), file(right)};
         },
         {"document com.adobe.pdf recipe.pdf " + std::to_string(pdfBytes.size())},
         ready("from com.adobe.pdf"),
         std::nullopt},
        {"of several PDFs the first is read, and the sheet says which",
         [=] {
             return std::vector{file(png), file(otherPdf), file(pdf), file(thirdPdf)};
         },
         {"document com.adobe.pdf other.pdf " + std::to_string(pdfBytes.size() + 7)},
         ready("from com.adobe.pdf", false, "Reading the first of 3 PDFs: other.pdf."),
         std::nullopt},
        {"a PDF that cannot be read is not counted among them",
         [=] {
             return std::vector{file("/nonexistent/gone.pdf"), file(pdf), file(otherPdf)};
         },
         {"document com.adobe.pdf recipe.pdf " + std::to_string(pdfBytes.size())},
         ready("from com.adobe.pdf", false, "Reading the first of 2 PDFs: recipe.pdf."),
         std::nullopt},
        {"an unreadable file is passed over",
         [] {
             return std::vector{file("/nonexistent/recipe.pdf"), link("https://example.com/r")};
         },
         {"fetch https://example.com/r"},
         ready("fetched"),
         "https://example.com/r"},
        {"page with complete HTML: parsed, photo loaded, nothing downloaded",
         [] { return std::vector{page("https://example.com/r", "complete")}; },
         {"parse https://example.com/r complete", "loadImage"},
         ready("parsed", true),
         "https://example.com/r"},
        {"page whose HTML gives an incomplete draft is downloaded",
         [] { return std::vector{page("https://example.com/r", "incomplete")}; },
         {"parse https://example.com/r incomplete", "fetch https://example.com/r"},
         ready("fetched"),
         "https://example.com/r"},
        {"page whose HTML gives no recipe is downloaded without a message",
         [] { return std::vector{page("https://example.com/r", "nothing")}; },
         {"parse https://example.com/r nothing", "fetch https://example.com/r"},
         ready("fetched"),
         "https://example.com/r"},
        {"download that fails shows its message",
         [] { return std::vector{page("https://example.com/missing", "nothing")}; },
         {"parse https://example.com/missing nothing", "fetch https://example.com/missing"},
         share::ShareImportModel::Failed{"The server answered with HTTP status 404."},
         "https://example.com/missing"},
        {"a page without an address falls through to a web address",
         [] {
             return std::vector{page("", "complete"), link("https://example.com/other")};
         },
         {"fetch https://example.com/other"},
         ready("fetched"),
         "https://example.com/other"},
        {"a url that does not parse gives no address",
         [] { return std::vector{page("not an address", "complete")}; },
         {},
         noPage,
         std::nullopt},
        {"a file address is not a web page",
         [] { return std::vector{link("file:///etc/passwd")}; },
         {},
         noPage,
         std::nullopt},
        {"a page at a local address is not a web page, whatever its HTML",
         [] { return std::vector{page("file:///home/cook/soup.html", "complete")}; },
         {},
         noPage,
         std::nullopt},
        {"a page's address without a scheme is an https address",
         [] { return std::vector{page("www.example.com/r", "complete")}; },
         {"parse https://www.example.com/r complete", "loadImage"},
         ready("parsed", true),
         "https://www.example.com/r"},
        {"a non-web address is passed over for a web one",
         [] {
             return std::vector{link("ftp://example.com/r"), link("http://example.com/r")};
         },
         {"fetch http://example.com/r"},
         ready("fetched"),
         "http://example.com/r"},
        {"a file of an unknown kind is neither file nor page",
         [=] { return std::vector{file(words)}; },
         {},
         noPage,
         std::nullopt},
    };
}

} // namespace

TEST(ShareImportModelRouting, PicksTheSharedItemAndEndsInOnePhase) {
    share_testing::application();
    share::QtMainThread mainThread;
    share_testing::SharedFiles files;
    for (const auto& route : routes(files)) {
        SCOPED_TRACE(route.name);
        auto calls = std::make_shared<Calls>();
        share::ShareImportModel model(mainThread, recording(calls));
        int phaseChanges = 0;
        std::optional<Phase> lastPhase = model.phase();
        model.observe([&] {
            if (!lastPhase || !(*lastPhase == model.phase()))
                ++phaseChanges;
            lastPhase = model.phase();
        });
        model.load(route.items());
        EXPECT_TRUE(std::holds_alternative<share::ShareImportModel::Loading>(model.phase()));
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
        EXPECT_EQ(calls->all(), route.calls);
        EXPECT_EQ(model.phase().index(), route.phase.index());
        if (const auto* ready = std::get_if<share::ShareImportModel::Ready>(&model.phase())) {
            // Steps have fresh identities, so drafts are compared by what the route decides.
            const auto& expected = std::get<share::ShareImportModel::Ready>(route.phase).draft;
            EXPECT_EQ(ready->draft.title, expected.title);
            EXPECT_EQ(ready->draft.imageData, expected.imageData);
        }
        if (const auto* failed = std::get_if<share::ShareImportModel::Failed>(&model.phase())) {
            EXPECT_EQ(failed->message,
                      std::get<share::ShareImportModel::Failed>(route.phase).message);
        }
        EXPECT_EQ(phaseChanges, 1) << "the phase is set once, at the end";
        std::optional<std::string> pageURL;
        if (model.pageURL())
            pageURL = model.pageURL()->absoluteString();
        EXPECT_EQ(pageURL, route.pageURL);
    }
}

// Large files are sparse: they take no room on disk, and the import must not read them.
TEST(ShareImportModelRouting, TheSystemImportersSayWhyASharedFileCannotBeRead) {
    share_testing::application();
    share::QtMainThread mainThread;
    share_testing::SharedFiles files;
    const auto sparse = [&](const std::string& name, const std::string& start,
                            std::uintmax_t size) {
        const std::string path = files.write(name, start);
        std::filesystem::resize_file(path, size);
        return path;
    };
    // Pictures go to the reader together: the first, blank, is read; the second is no picture.
    const auto blank = files.write(
        "first.png",
        testing_support::pngFile(testing_support::solidBitmap(320, 240, 255, 255, 255)));
    const auto broken = files.write("second.png", "not a picture at all");
    struct Case {
        const char* name;
        std::vector<share::SharedItem> items;
        std::string message;
    } cases[] = {
        {"a picture of several that does not decode",
         {file(blank), file(broken)},
         "The file “second.png” couldn’t be opened because it isn’t in the correct format."},
        {"a PDF too large to import",
         {file(sparse("big.pdf", "%PDF-1.7\n", 2'000'000'000)), file(blank)},
         "This file is too large to import (2.0 GB; the limit is 200 MB)."},
        {"zeros that their name calls a PDF",
         {file(sparse("zeros.pdf", "", 150'000'000))},
         "The file couldn’t be opened because it isn’t in the correct format."},
        {"a locked PDF",
         {file(testing_support::fixturePath("document/locked-with-password.pdf").string())},
         "This PDF is protected by a password."},
        {"text that is not UTF-8",
         {file(files.write("soup.txt", "Cr\xE8me de tomates"))},
         "The file couldn’t be read because its text isn’t in UTF-8."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        share::ShareImportModel model(mainThread, share::ShareImportModel::Importers::standard());
        model.load(c.items);
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
        ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Failed>(model.phase()));
        EXPECT_EQ(std::get<share::ShareImportModel::Failed>(model.phase()).message, c.message);
    }
}

TEST(ShareImportModelRouting, TheSystemImportersReadASharedTextFile) {
    share_testing::application();
    share::QtMainThread mainThread;
    share::ShareImportModel model(mainThread, share::ShareImportModel::Importers::standard());
    model.load({file(testing_support::fixturePath("document/pancakes.md").string()),
                page("https://example.com/r", "complete")});
    ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
    ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Ready>(model.phase()));
    const auto& ready = std::get<share::ShareImportModel::Ready>(model.phase());
    EXPECT_EQ(ready.draft.title, "Buttermilk Pancakes");
    EXPECT_EQ(ready.draft.ingredients.size(), 5u);
    EXPECT_EQ(ready.draft.steps.size(), 3u);
}

// The user named a language model that is not there: the rules' draft is ready, with a notice
// that says why the model was left out.
TEST(ShareImportModelRouting, TheSystemImportersTellWhyTheLanguageModelWasNotUsed) {
    share_testing::application();
    share::QtMainThread mainThread;
    share_testing::SharedFiles files;
    // Ingredients but no method: the rules leave a gap that the model is asked to fill.
    const auto pdf = files.write(
        "pancakes.pdf", testing_support::pdfWith({testing_support::textPage(
                            {"Pancakes", "Ingredients", "2 cups flour", "1 cup milk"}, 16)}));
    share::ShareImportModel model(
        mainThread,
        share::ShareImportModel::Importers::standard(
            "http://127.0.0.1:" + std::to_string(testing_support::closedPort()) + "/v1"));
    model.load({file(pdf)});
    ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }, 20s));
    ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Ready>(model.phase()));
    const auto& ready = std::get<share::ShareImportModel::Ready>(model.phase());
    EXPECT_EQ(ready.draft.title, "Pancakes");
    EXPECT_EQ(ready.draft.ingredients.size(), 2u);
    EXPECT_EQ(ready.notice, "The language model couldn’t be used (Couldn’t connect to the "
                            "server), so the recipe was read by the rules alone.");
}

TEST(ShareImportModelRouting, UnexpectedThrowsEndInAFailedPhase) {
    share_testing::application();
    share::QtMainThread mainThread;
    struct Case {
        const char* name;
        std::function<model::RecipeDraft(const platform::Url&)> fetch;
        std::string message;
    };
    std::vector<Case> cases = {
        {"not an exception", [](const platform::Url&) -> model::RecipeDraft { throw 42; },
         share::ShareImportModel::unknownErrorMessage},
        {"an exception without text",
         [](const platform::Url&) -> model::RecipeDraft { throw std::runtime_error(""); },
         share::ShareImportModel::unknownErrorMessage},
        {"a logic error",
         [](const platform::Url&) -> model::RecipeDraft { throw std::out_of_range("index 7"); },
         "index 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto importers = recording(std::make_shared<Calls>());
        importers.fetchDraft = c.fetch;
        share::ShareImportModel model(mainThread, importers);
        model.load({link("https://example.com/r")});
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
        ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Failed>(model.phase()));
        EXPECT_EQ(std::get<share::ShareImportModel::Failed>(model.phase()).message, c.message);
    }
}

TEST(ShareImportModelRouting, ClosingMidImportCancelsAndJoinsWithoutSettingThePhase) {
    share_testing::application();
    share::QtMainThread mainThread;
    auto importers = recording(std::make_shared<Calls>());
    struct Gate {
        std::mutex mutex;
        std::condition_variable condition;
        bool cancelled = false;
        bool entered = false;
    };
    auto gate = std::make_shared<Gate>();
    importers.fetchDraft = [gate](const platform::Url&) -> model::RecipeDraft {
        std::unique_lock lock(gate->mutex);
        gate->entered = true;
        gate->condition.notify_all();
        // A transfer that only ends when it is cancelled.
        gate->condition.wait(lock, [&] { return gate->cancelled; });
        throw std::runtime_error("cancelled");
    };
    importers.cancel = [gate] {
        std::lock_guard lock(gate->mutex);
        gate->cancelled = true;
        gate->condition.notify_all();
    };
    int notifications = 0;
    {
        share::ShareImportModel model(mainThread, importers);
        model.load({link("https://example.com/slow")});
        {
            std::unique_lock lock(gate->mutex);
            ASSERT_TRUE(gate->condition.wait_for(lock, 10s, [&] { return gate->entered; }));
        }
        model.observe([&] { ++notifications; });
        // The model goes away while the import waits: it must cancel and join, not terminate.
    }
    EXPECT_TRUE(gate->cancelled);
    // Results posted before the model went are dropped, not delivered to a dead model.
    share_testing::runFor(50ms);
    EXPECT_EQ(notifications, 0);
}

TEST(ShareImportModelNotification, FollowsTheAssignmentRules) {
    share_testing::application();
    share::QtMainThread mainThread;
    share::ShareImportModel model(mainThread, recording(std::make_shared<Calls>()));
    int notifications = 0;
    auto token = model.observe([&] { ++notifications; });

    auto address = platform::Url::parse("https://example.com/r?a=1&b=2");
    model.setPageURL(address);
    model.setPageURL(platform::Url::parse("https://example.com/r?a=1&b=2"));
    EXPECT_EQ(notifications, 1) << "the same address twice notifies once";
    model.setPageURL(std::nullopt);
    model.setPageURL(std::nullopt);
    EXPECT_EQ(notifications, 2) << "two absent addresses are equal";

    model.setPhase(share::ShareImportModel::Loading{});
    model.setPhase(share::ShareImportModel::Loading{});
    EXPECT_EQ(notifications, 4) << "every phase assignment notifies";
    model.setFinish([] {});
    model.setSave([](const model::RecipeDraft&) { return share::ShareImportModel::Handoff(); });
    EXPECT_EQ(notifications, 6) << "every action assignment notifies";

    model.removeObserver(token);
    model.setPhase(share::ShareImportModel::Saved{});
    EXPECT_EQ(notifications, 6);
}

TEST(ShareImportModelCommit, AFailedHandoffKeepsTheDraftWithTheReasonAndSaveWorksAgain) {
    share_testing::application();
    share::QtMainThread mainThread;
    share::ShareImportModel model(mainThread, recording(std::make_shared<Calls>()));
    int finishes = 0;
    model.setFinish([&] { ++finishes; });
    std::atomic<int> attempts = 0;
    model.setSave([&](const model::RecipeDraft&) -> share::ShareImportModel::Handoff {
        return [&] {
            if (++attempts == 1)
                throw std::runtime_error("The recipe folder /r is read-only.");
        };
    });
    auto draft = draftTitled("Soup");
    const std::string notice = "The language model couldn’t be used (The request timed out), so "
                               "the recipe was read by the rules alone.";
    model.setPhase(share::ShareImportModel::Ready{draft, std::nullopt, notice});
    model.commit(draft);
    EXPECT_TRUE(model.isSaving());
    EXPECT_EQ(std::get<share::ShareImportModel::Saving>(model.phase()).draft, draft);
    ASSERT_TRUE(runUntil([&] { return !model.isSaving(); }, 5s));
    ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Ready>(model.phase()));
    const auto& ready = std::get<share::ShareImportModel::Ready>(model.phase());
    EXPECT_EQ(ready.draft, draft) << "the draft is never lost";
    EXPECT_EQ(ready.handoffError, "The recipe folder /r is read-only.");
    EXPECT_EQ(ready.notice, notice) << "nor how it was read";
    share_testing::runFor(1000ms);
    EXPECT_EQ(finishes, 0) << "the sheet stays open";

    model.commit(ready.draft);
    ASSERT_TRUE(runUntil([&] { return finishes > 0; }, 5s));
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(std::holds_alternative<share::ShareImportModel::Saved>(model.phase()));
}

TEST(ShareImportModelCommit, NoHandoffAtAllIsShownWithTheDraftAtOnce) {
    share_testing::application();
    share::QtMainThread mainThread;
    share::ShareImportModel model(mainThread, recording(std::make_shared<Calls>()));
    model.setSave([](const model::RecipeDraft&) -> share::ShareImportModel::Handoff {
        throw std::runtime_error("");
    });
    auto draft = draftTitled("Soup");
    model.setPhase(share::ShareImportModel::Ready{draft, std::nullopt, "Read by the rules."});
    model.commit(draft);
    ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Ready>(model.phase()));
    EXPECT_EQ(std::get<share::ShareImportModel::Ready>(model.phase()).handoffError,
              share::ShareImportModel::handoffMessage)
        << "an error without text gets the fixed message";
    EXPECT_EQ(std::get<share::ShareImportModel::Ready>(model.phase()).notice, "Read by the rules.");
}

TEST(ShareImportModelCommit, GoingAwayWhileSavingStopsWaitingForTheApplication) {
    share_testing::application();
    share::QtMainThread mainThread;
    std::atomic<bool> sawCancellation = false;
    auto started = std::chrono::steady_clock::now();
    {
        share::ShareImportModel model(mainThread, recording(std::make_shared<Calls>()));
        model.setSave([&](const model::RecipeDraft&) -> share::ShareImportModel::Handoff {
            return [&] {
                while (!platform::Cancellation::isRequested())
                    std::this_thread::sleep_for(10ms);
                sawCancellation = true;
            };
        });
        auto draft = draftTitled("Soup");
        model.setPhase(share::ShareImportModel::Ready{draft});
        model.commit(draft);
        share_testing::runFor(100ms);
        EXPECT_TRUE(model.isSaving());
        started = std::chrono::steady_clock::now();
    }
    EXPECT_TRUE(sawCancellation);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(ShareImportModelCommit, SavedThenFinishesAfterThePause) {
    share_testing::application();
    share::QtMainThread mainThread;
    share::ShareImportModel model(mainThread, recording(std::make_shared<Calls>()));
    std::vector<std::string> saved;
    int finishes = 0;
    std::chrono::steady_clock::time_point finishedAt;
    model.setFinish([&] {
        ++finishes;
        finishedAt = std::chrono::steady_clock::now();
    });
    model.setSave([&](const model::RecipeDraft& draft) -> share::ShareImportModel::Handoff {
        saved.push_back(draft.title);
        return [] {};
    });
    auto draft = draftTitled("Soup");
    model.setPhase(share::ShareImportModel::Ready{draft});
    auto committedAt = std::chrono::steady_clock::now();
    model.commit(draft);
    EXPECT_EQ(saved, std::vector<std::string>{"Soup"});
    EXPECT_TRUE(model.isSaving()) << "commit returns before the handoff ends";
    ASSERT_TRUE(runUntil([&] { return !model.isSaving(); }, 5s));
    EXPECT_TRUE(std::holds_alternative<share::ShareImportModel::Saved>(model.phase()));
    EXPECT_EQ(finishes, 0) << "the saved phase shows for the pause";
    ASSERT_TRUE(runUntil([&] { return finishes > 0; }, 5s));
    auto pause = finishedAt - committedAt;
    EXPECT_GE(pause, 690ms);
    EXPECT_LT(pause, 3000ms) << "a busy machine may be late, but not by seconds";
    share_testing::runFor(200ms);
    EXPECT_EQ(finishes, 1);
}

TEST(ShareImportModelCommit, GoingAwayDuringThePauseStillFinishes) {
    share_testing::application();
    share::QtMainThread mainThread;
    int finishes = 0;
    {
        share::ShareImportModel model(mainThread, recording(std::make_shared<Calls>()));
        model.setFinish([&] { ++finishes; });
        model.commit(draftTitled("Soup"));
    }
    EXPECT_EQ(finishes, 1);
    share_testing::runFor(900ms);
    EXPECT_EQ(finishes, 1);
}
