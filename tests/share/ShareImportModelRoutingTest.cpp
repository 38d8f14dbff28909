// How the model runs one import and reports its outcome: one phase, set once at the end; errors
// as messages; closing mid-import; the handoff. Which item wins is the import's own (its tests);
// here the importer records what it is given.

#include "ShareTestSupport.h"
#include "cuvo/import/ImportRun.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/share/MainThread.h"
#include "cuvo/share/ShareImportModel.h"
#include "support/RecordingImporter.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace cuvo;

using namespace std::chrono_literals;
using share_testing::runUntil;
using testing_support::RecordingImporter;
using Phase = share::ShareImportModel::Phase;

namespace {

// The same draft builder the recording importer uses, so drafts built here and drafts the importer
// returns are made alike.
model::RecipeDraft draftTitled(std::string title) {
    return RecordingImporter::draftTitled(std::move(title));
}

// A fresh importer with no call log shared with the test; the cases use it only for its fetch and
// onCancel hooks, or leave it as it is.
std::unique_ptr<RecordingImporter> recording() {
    return std::make_unique<RecordingImporter>();
}

import::SharedItem link(const std::string& text){return *platform::Url::parse(text);
} // namespace

} // namespace

// Each case gets a fresh model with its own call log and checks three things: what reached the
// importer, which kind of phase came out, and that the observer saw the phase change once.
TEST(ShareImportModelRouting, TheOutcomeIsOnePhaseSetAtTheEnd) {
    share_testing::application();
    share::QtMainThread mainThread;
    const struct Case {
        const char* name;
        std::vector<import::SharedItem> items;
        std::vector<std::string> calls;
        Phase phase;
    } cases[] = {
        {"a page with its HTML",
         {import::SharedPage{"https://example.com/r", "complete"}},
         {"parse https://example.com/r complete", "loadImage"},
         share::ShareImportModel::Ready{draftTitled("parsed")}},
        {"a download that fails",
         {link("https://example.com/missing")},
         {"fetch https://example.com/missing"},
         share::ShareImportModel::Failed{"The server answered with HTTP status 404."}},
        {"nothing to import",
         {link("file:///etc/passwd")},
         {},
         share::ShareImportModel::Failed{import::ImportRun::noPageMessage}},
    };
    // The model is built inside the loop, so no phase, observer or call log carries over from one
    // case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared because the importer itself is moved into the model and can no longer
        // be reached from here.
        auto calls = std::make_shared<RecordingImporter::Calls>();
        share::ShareImportModel model(mainThread, std::make_unique<RecordingImporter>(calls));
        int phaseChanges = 0;
        // Starts from the phase the model has before load, so only a phase that differs from this
        // one counts as a change.
        std::optional<Phase> lastPhase = model.phase();
        model.observe([&] {
            // Repeated equal phases are not counted. For the expected count of 1 to hold, the
            // Loading that load sets must equal the phase the model already had, and only the
            // final outcome counts.
            if (!lastPhase || !(*lastPhase == model.phase()))
                ++phaseChanges;
            lastPhase = model.phase();
        });
        model.load(c.items);
        // load returns with Loading already set; the import itself finishes later and is waited
        // for just below.
        EXPECT_TRUE(std::holds_alternative<share::ShareImportModel::Loading>(model.phase()));
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
        // For the file link the expected log is empty: nothing is fetched or parsed.
        EXPECT_EQ(calls->all(), c.calls);
        // The alternatives are compared first, so the std::get on the expected phase below cannot
        // throw once the model's phase matched it with get_if.
        ASSERT_EQ(model.phase().index(), c.phase.index());
        if (const auto* ready = std::get_if<share::ShareImportModel::Ready>(&model.phase())) {
            EXPECT_EQ(ready->draft.title,
                      std::get<share::ShareImportModel::Ready>(c.phase).draft.title);
        }
        if (const auto* failed = std::get_if<share::ShareImportModel::Failed>(&model.phase())) {
            EXPECT_EQ(failed->message, std::get<share::ShareImportModel::Failed>(c.phase).message);
        }
        EXPECT_EQ(phaseChanges, 1) << "the phase is set once, at the end";
    }
}

// Anything thrown inside the import ends as Failed. A thrown non-exception and an exception with
// empty text both get unknownErrorMessage; any other text is shown as it is.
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
        auto importer = recording();
        // Replaces the importer's fetch for link items, so the throw happens inside the import of
        // the one link loaded below.
        importer->fetch = c.fetch;
        share::ShareImportModel model(mainThread, std::move(importer));
        model.load({link("https://example.com/r")});
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }));
        ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Failed>(model.phase()));
        EXPECT_EQ(std::get<share::ShareImportModel::Failed>(model.phase()).message, c.message);
    }
}

// The model is destroyed while its worker is blocked inside fetch. The destructor must cancel and
// join that worker, and must not deliver a late outcome.
TEST(ShareImportModelRouting, ClosingMidImportCancelsAndJoinsWithoutSettingThePhase) {
    share_testing::application();
    share::QtMainThread mainThread;
    auto importer = recording();
    // Handshake between the test thread and the import thread: entered tells the test the import
    // is inside fetch; cancelled is set only by onCancel.
    struct Gate {
        std::mutex mutex;
        std::condition_variable condition;
        bool cancelled = false;
        bool entered = false;
    };
    // Shared so the lambdas held by the importer (owned by the model) and the test after the model
    // is gone both keep the gate alive.
    auto gate = std::make_shared<Gate>();
    importer->fetch = [gate](const platform::Url&) -> model::RecipeDraft {
        std::unique_lock lock(gate->mutex);
        gate->entered = true;
        gate->condition.notify_all();
        // A transfer that only ends when it is cancelled.
        gate->condition.wait(lock, [&] { return gate->cancelled; });
        // Once cancelled, the fetch fails like an aborted transfer, so the worker ends with an
        // error that must not reach the dead model.
        throw std::runtime_error("cancelled");
    };
    importer->onCancel = [gate] {
        std::lock_guard lock(gate->mutex);
        gate->cancelled = true;
        gate->condition.notify_all();
    };
    int notifications = 0;
    {
        share::ShareImportModel model(mainThread, std::move(importer));
        model.load({link("https://example.com/slow")});
        {
            std::unique_lock lock(gate->mutex);
            // Waits until the worker is really inside fetch, so the destruction below happens
            // mid-import and not before the import started.
            ASSERT_TRUE(gate->condition.wait_for(lock, 10s, [&] { return gate->entered; }));
        }
        // Registered only now, so any outcome delivered from here on, even one posted after
        // destruction, would be counted.
        model.observe([&] { ++notifications; });
        // The model goes away while the import waits: it must cancel and join, not terminate.
    }
    // Checked after the destructor returned: onCancel must have been called during destruction.
    EXPECT_TRUE(gate->cancelled);
    // Results posted before the model went are dropped, not delivered to a dead model.
    share_testing::runFor(50ms);
    EXPECT_EQ(notifications, 0);
}

// Notifications are sent on every assignment, even one equal to the current value. The change
// counting in the routing test relies on this.
TEST(ShareImportModelNotification, FollowsTheAssignmentRules) {
    share_testing::application();
    share::QtMainThread mainThread;
    share::ShareImportModel model(mainThread, recording());
    int notifications = 0;
    auto token = model.observe([&] { ++notifications; });

    model.setPhase(share::ShareImportModel::Loading{});
    model.setPhase(share::ShareImportModel::Loading{});
    EXPECT_EQ(notifications, 2) << "every phase assignment notifies";
    // Setting the finish action and the save action each notify once, giving 4 with the two phase
    // assignments.
    model.setFinish([] {});
    model.setSave([](const model::RecipeDraft&) { return share::ShareImportModel::Handoff(); });
    EXPECT_EQ(notifications, 4) << "every action assignment notifies";

    // After the token is removed the observer gets nothing, so the count stays at 4.
    model.removeObserver(token);
    model.setPhase(share::ShareImportModel::Saved{});
    EXPECT_EQ(notifications, 4);
}

// The first handoff throws and the second succeeds, so one model shows both the failure path and a
// working retry.
TEST(ShareImportModelCommit, AFailedHandoffKeepsTheDraftWithTheReasonAndSaveWorksAgain) {
    share_testing::application();
    share::QtMainThread mainThread;
    share::ShareImportModel model(mainThread, recording());
    int finishes = 0;
    model.setFinish([&] { ++finishes; });
    // Atomic because the handoff body runs off the test thread; the test reads the count after the
    // second commit.
    std::atomic<int> attempts = 0;
    // A Handoff built from one callable: the body that performs the handoff, run after commit has
    // returned.
    model.setSave([&](const model::RecipeDraft&) -> share::ShareImportModel::Handoff {
        return {[&] {
            if (++attempts == 1)
                throw std::runtime_error("The recipe folder /r is read-only.");
        }};
    });
    auto draft = draftTitled("Soup");
    const std::string notice = "The language model couldn’t be used (The request timed out), so "
                               "the recipe was read by the rules alone.";
    // The three fields are the draft, its handoff error (none yet) and the reading notice; the
    // notice must survive the failed save.
    model.setPhase(share::ShareImportModel::Ready{draft, std::nullopt, notice});
    model.commit(draft);
    EXPECT_TRUE(model.isSaving());
    // While saving, the phase carries the draft being handed over.
    EXPECT_EQ(std::get<share::ShareImportModel::Saving>(model.phase()).draft, draft);
    ASSERT_TRUE(runUntil([&] { return !model.isSaving(); }, 5s));
    ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Ready>(model.phase()));
    const auto& ready = std::get<share::ShareImportModel::Ready>(model.phase());
    EXPECT_EQ(ready.draft, draft) << "the draft is never lost";
    EXPECT_EQ(ready.handoffError, "The recipe folder /r is read-only.");
    EXPECT_EQ(ready.notice, notice) << "nor how it was read";
    // Waits longer than the pause that precedes finishing after a save (at least 690 ms in the
    // pause test), so a wrongly scheduled finish would be seen here.
    share_testing::runFor(1000ms);
    EXPECT_EQ(finishes, 0) << "the sheet stays open";

    // Retries from the draft kept in the Ready phase; attempts reaching 2 shows the save action
    // was used again.
    model.commit(ready.draft);
    ASSERT_TRUE(runUntil([&] { return finishes > 0; }, 5s));
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(std::holds_alternative<share::ShareImportModel::Saved>(model.phase()));
}

// Here setSave's callable throws itself, before any handoff exists. So commit leaves Ready at
// once, without waiting, which is why no runUntil precedes the checks.
TEST(ShareImportModelCommit, NoHandoffAtAllIsShownWithTheDraftAtOnce) {
    share_testing::application();
    share::QtMainThread mainThread;
    share::ShareImportModel model(mainThread, recording());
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

// The handoff body returns only when cancellation is requested on its thread, so destroying the
// model must request it and wait, not hang.
TEST(ShareImportModelCommit, GoingAwayWhileSavingStopsWaitingForTheApplication) {
    share_testing::application();
    share::QtMainThread mainThread;
    std::atomic<bool> sawCancellation = false;
    auto started = std::chrono::steady_clock::now();
    {
        share::ShareImportModel model(mainThread, recording());
        model.setSave([&](const model::RecipeDraft&) -> share::ShareImportModel::Handoff {
            return {[&] {
                while (!platform::Cancellation::isRequested())
                    std::this_thread::sleep_for(10ms);
                sawCancellation = true;
            }};
        });
        auto draft = draftTitled("Soup");
        model.setPhase(share::ShareImportModel::Ready{draft});
        model.commit(draft);
        share_testing::runFor(100ms);
        EXPECT_TRUE(model.isSaving());
        // Taken just before the model is destroyed, so the bound below measures only how long
        // destruction takes.
        started = std::chrono::steady_clock::now();
    }
    // True right after the block: the destructor waited until the handoff had seen the request and
    // returned.
    EXPECT_TRUE(sawCancellation);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

// Cancel while saving: a handoff that is withdrawn in time closes the sheet at once and writes
// nothing; one that the application already took keeps the sheet, says so, and ends as saved.
TEST(ShareImportModelCommit, CancelWhileSavingStopsTheHandoffOrWaitsForIt) {
    // The second callable of a Handoff is the withdrawal; its result says whether the handoff was
    // withdrawn in time.
    struct Case {
        const char* name;
        bool withdrawn;
    };
    for (const Case& c : {Case{"withdrawn in time", true}, Case{"already taken", false}}) {
        SCOPED_TRACE(c.name);
        share_testing::application();
        share::QtMainThread mainThread;
        share::ShareImportModel model(mainThread, recording());
        // release ends the handoff as a normal success; otherwise it runs until cancellation is
        // requested.
        std::atomic<bool> release = false, sawCancellation = false;
        int finishes = 0, withdrawals = 0;
        model.setFinish([&] { ++finishes; });
        model.setSave([&](const model::RecipeDraft&) -> share::ShareImportModel::Handoff {
            return {[&] {
                        while (!release && !platform::Cancellation::isRequested())
                            std::this_thread::sleep_for(10ms);
                        // Records whether the handoff ended because it was cancelled, not because
                        // it was released.
                        sawCancellation = platform::Cancellation::isRequested();
                    },
                    [&] {
                        ++withdrawals;
                        return c.withdrawn;
                    }};
        });
        auto draft = draftTitled("Soup");
        model.setPhase(share::ShareImportModel::Ready{draft});
        model.commit(draft);
        ASSERT_TRUE(model.isSaving());

        // cancel calls the withdrawal exactly once and returns its answer.
        EXPECT_EQ(model.cancel(), c.withdrawn);
        EXPECT_EQ(withdrawals, 1);
        if (c.withdrawn) {
            EXPECT_EQ(finishes, 1) << "the sheet closes at once";
            // In the withdrawn case the sheet has already finished; this requests cancellation of
            // the still-running handoff and waits for it, which is why sawCancellation can be
            // checked straight after.
            model.cancelImport();
            EXPECT_TRUE(sawCancellation) << "the handoff stops waiting";
            continue;
        }
        EXPECT_EQ(finishes, 0) << "the sheet stays while the save goes on";
        // The second field of Saving marks that Cancel was pressed while the handoff it could not
        // withdraw goes on.
        EXPECT_EQ(model.phase(), Phase(share::ShareImportModel::Saving{draft, true}));
        // A second Cancel neither asks the withdrawal again nor changes the phase.
        EXPECT_FALSE(model.cancel()) << "pressing Cancel again changes nothing";
        EXPECT_EQ(withdrawals, 1);
        release = true;
        ASSERT_TRUE(runUntil([&] { return finishes > 0; }, 5s));
        // The handoff that was already taken ran to its end by release, with no cancellation
        // requested.
        EXPECT_FALSE(sawCancellation);
        EXPECT_EQ(model.phase(), Phase(share::ShareImportModel::Saved{}));
    }
}

// After a successful handoff the Saved phase is shown for a pause, and finish runs once when the
// pause ends.
TEST(ShareImportModelCommit, SavedThenFinishesAfterThePause) {
    share_testing::application();
    share::QtMainThread mainThread;
    share::ShareImportModel model(mainThread, recording());
    std::vector<std::string> saved;
    int finishes = 0;
    std::chrono::steady_clock::time_point finishedAt;
    model.setFinish([&] {
        ++finishes;
        finishedAt = std::chrono::steady_clock::now();
    });
    model.setSave([&](const model::RecipeDraft& draft) -> share::ShareImportModel::Handoff {
        saved.push_back(draft.title);
        return {[] {}};
    });
    auto draft = draftTitled("Soup");
    model.setPhase(share::ShareImportModel::Ready{draft});
    auto committedAt = std::chrono::steady_clock::now();
    model.commit(draft);
    // save is called synchronously inside commit; only the handoff body runs afterwards.
    EXPECT_EQ(saved, std::vector<std::string>{"Soup"});
    EXPECT_TRUE(model.isSaving()) << "commit returns before the handoff ends";
    ASSERT_TRUE(runUntil([&] { return !model.isSaving(); }, 5s));
    EXPECT_TRUE(std::holds_alternative<share::ShareImportModel::Saved>(model.phase()));
    EXPECT_EQ(finishes, 0) << "the saved phase shows for the pause";
    ASSERT_TRUE(runUntil([&] { return finishes > 0; }, 5s));
    // Measured from before commit, so the pause includes the handoff's own short run.
    auto pause = finishedAt - committedAt;
    EXPECT_GE(pause, 690ms);
    EXPECT_LT(pause, 3000ms) << "a busy machine may be late, but not by seconds";
    // No second finish arrives later from the same save.
    share_testing::runFor(200ms);
    EXPECT_EQ(finishes, 1);
}

// Destroying the model before the pause ends runs finish at once, and the pause's timer does not
// call it again afterwards.
TEST(ShareImportModelCommit, GoingAwayDuringThePauseStillFinishes) {
    share_testing::application();
    share::QtMainThread mainThread;
    int finishes = 0;
    {
        share::ShareImportModel model(mainThread, recording());
        model.setFinish([&] { ++finishes; });
        model.commit(draftTitled("Soup"));
    }
    // The destructor has already called finish.
    EXPECT_EQ(finishes, 1);
    share_testing::runFor(900ms);
    EXPECT_EQ(finishes, 1);
}

// A document of several recipes: all are ready and chosen; Save hands the chosen ones over one
// after another, one handoff each. When one fails, those not yet saved come back with the reason;
// Cancel withdraws the one under way and every one after it.
TEST(ShareImportModelCommit, SeveralRecipesAreChosenAndHandedOverOneEach) {
    // A document importer returning three drafts, each paired with the notice on how it was read.
    share_testing::application();
    share::QtMainThread mainThread;
    struct SeveralImporter : RecordingImporter {
        std::vector<import::ImportedDraft>
        documentDrafts(std::span<const document::DocumentFile>) override {
            return {{draftTitled("Soup"), "Read by the rules."},
                    {draftTitled("Bread"), "Read by the rules."},
                    {draftTitled("Cake"), "Read by the rules."}};
        }
    };
    share_testing::SharedFiles files;
    // Only a file to share is needed here; the overridden documentDrafts ignores the files'
    // content.
    const std::string pdf = files.write("book.pdf", "%PDF-1.7\n");
    share::ShareImportModel model(mainThread, std::make_unique<SeveralImporter>());
    model.load({import::SharedFile{pdf}});
    ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }, 5s));
    ASSERT_TRUE(std::holds_alternative<share::ShareImportModel::Ready>(model.phase()));
    {
        const auto& ready = std::get<share::ShareImportModel::Ready>(model.phase());
        // The first recipe of a document is the one shown as the Ready draft.
        EXPECT_EQ(ready.draft.title, "Soup");
        ASSERT_EQ(ready.recipeCount(), 3u);
        EXPECT_EQ(ready.recipe(2).title, "Cake");
        EXPECT_EQ(ready.chosenRecipes().size(), 3u);
    }
    model.choose(1, false);
    // Choosing an index past the end is ignored; the chosen list below stays Soup and Cake.
    model.choose(7, false); // no such recipe
    std::vector<std::string> chosen;
    for (const auto& draft :
         std::get<share::ShareImportModel::Ready>(model.phase()).chosenRecipes())
        chosen.push_back(draft.title);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Soup", "Cake"}));

    std::mutex mutex;
    std::vector<std::string> handedOver;
    int finishes = 0;
    int cakeAttempts = 0;
    model.setFinish([&] { ++finishes; });
    model.setSave([&](const model::RecipeDraft& draft) -> share::ShareImportModel::Handoff {
        // The title is copied into the body because the draft reference does not outlive the save
        // call. The lock is needed because bodies run off the test thread.
        return {[&, title = draft.title] {
            std::lock_guard lock(mutex);
            if (title == "Cake" && ++cakeAttempts == 1)
                throw std::runtime_error("The recipe folder /r is read-only.");
            handedOver.push_back(title);
        }};
    });
    // Soup is handed over; Cake fails on its first attempt, so the run stops there.
    model.commitChosen();
    ASSERT_TRUE(runUntil([&] { return !model.isSaving(); }, 5s));
    const auto& ready = std::get<share::ShareImportModel::Ready>(model.phase());
    EXPECT_EQ(handedOver, std::vector<std::string>{"Soup"});
    // Saved recipes are dropped from the Ready phase. Only the failed one remains, with the error
    // and its notice.
    EXPECT_EQ(ready.draft.title, "Cake") << "only what was not saved comes back";
    EXPECT_EQ(ready.recipeCount(), 1u);
    EXPECT_EQ(ready.handoffError, "The recipe folder /r is read-only.");
    EXPECT_EQ(ready.notice, "Read by the rules.");

    // Commits only Cake now; it succeeds on its second attempt and the sheet finishes.
    model.commitChosen();
    ASSERT_TRUE(runUntil([&] { return finishes > 0; }, 5s));
    EXPECT_EQ(handedOver, (std::vector<std::string>{"Soup", "Cake"}));

    // Cancelled while the first of three is under way: it and the two after it are withdrawn,
    // and neither of those is opened.
    share::ShareImportModel cancelled(mainThread, recording());
    std::atomic<bool> release = false;
    std::atomic<int> runs = 0;
    std::vector<std::string> withdrawn;
    cancelled.setFinish([] {});
    cancelled.setSave([&](const model::RecipeDraft& draft) -> share::ShareImportModel::Handoff {
        return {[&] {
                    ++runs;
                    while (!release && !platform::Cancellation::isRequested())
                        std::this_thread::sleep_for(10ms);
                },
                [&, title = draft.title] {
                    withdrawn.push_back(title);
                    return true;
                }};
    });
    // Three drafts in one commit, handed over one after another; the first body blocks until
    // release or cancellation.
    cancelled.commit({draftTitled("Soup"), draftTitled("Bread"), draftTitled("Cake")});
    // Waits until the first handoff is running, so Cancel meets Soup under way and the other two
    // not yet opened.
    ASSERT_TRUE(runUntil([&] { return runs == 1; }, 5s));
    // Cancel withdraws the current handoff and every one queued after it, in order, each
    // withdrawal returning true.
    EXPECT_TRUE(cancelled.cancel());
    EXPECT_EQ(withdrawn, (std::vector<std::string>{"Soup", "Bread", "Cake"}));
    release = true;
    // Releases the running body and waits for it; runs staying 1 proves Bread and Cake never
    // started.
    cancelled.cancelImport();
    EXPECT_EQ(runs, 1) << "nothing after the cancelled one is opened";
}
