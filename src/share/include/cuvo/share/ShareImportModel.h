#pragma once

// The state of one share sheet and the import that fills it. It runs the import of the shared
// items on one worker thread, and holds the outcome as a phase that the sheet shows. State is read
// and written on the main thread only; the worker hands its results back through the main-thread
// dispatcher.

#include "cuvo/import/Importer.h"
#include "cuvo/import/SharedItem.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/share/MainThread.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace cuvo::share {

class ShareImportModel {
public:
    struct Loading {
        friend bool operator==(const Loading&, const Loading&) = default;
    };
    struct Ready {
        explicit Ready(model::RecipeDraft draft,
                       std::optional<std::string> handoffError = std::nullopt,
                       std::optional<std::string> notice = std::nullopt)
            : draft(std::move(draft)), handoffError(std::move(handoffError)),
              notice(std::move(notice)) {}

        model::RecipeDraft draft;
        // Why the last "Save" did not go through; the draft stays and Save can be pressed again.
        std::optional<std::string> handoffError;
        // What the user should know about how the draft was read (a language model that could
        // not be used); it stays with the draft until the sheet closes.
        std::optional<std::string> notice;
        // The document's further recipes, in its order, when it holds several: each is saved as
        // a recipe of its own.
        std::vector<model::RecipeDraft> more;
        // Which of the recipes (`draft`, then those of `more`) Save hands over; all of them
        // when empty.
        std::vector<bool> chosen;

        std::size_t recipeCount() const { return 1 + more.size(); }
        const model::RecipeDraft& recipe(std::size_t index) const {
            return index == 0 ? draft : more.at(index - 1);
        }
        bool isChosen(std::size_t index) const {
            return index < chosen.size() ? bool(chosen[index]) : chosen.empty();
        }
        // The recipes Save hands over, in order.
        std::vector<model::RecipeDraft> chosenRecipes() const;
        friend bool operator==(const Ready&, const Ready&) = default;
    };
    struct Failed {
        std::string message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    // "Save" was pressed and the draft is on its way to the main application.
    struct Saving {
        model::RecipeDraft draft;
        // The user cancelled after the application had taken the draft: the sheet says so and
        // stays until the save ends.
        bool tooLateToCancel = false;
        friend bool operator==(const Saving&, const Saving&) = default;
    };
    struct Saved {
        friend bool operator==(const Saved&, const Saved&) = default;
    };
    using Phase = std::variant<Loading, Ready, Failed, Saving, Saved>;

    // Shown for a handoff that failed without saying why.
    static constexpr const char* handoffMessage =
        "Couldn’t hand the recipe to Cuvo. Open Cuvo once, then try again.";
    // Shown for a failure that carries no text of its own.
    static constexpr const char* unknownErrorMessage = "The operation couldn’t be completed.";
    // How long the saved phase shows before the sheet closes.
    static constexpr std::chrono::milliseconds finishPause{700};

    // The import runs with `importer`, the system's own unless one is given.
    explicit ShareImportModel(MainThread& mainThread,
                              std::unique_ptr<import::Importer> importer = nullptr);
    ~ShareImportModel();
    ShareImportModel(const ShareImportModel&) = delete;
    ShareImportModel& operator=(const ShareImportModel&) = delete;

    const Phase& phase() const { return phase_; }
    void setPhase(Phase phase);

    // Closes the sheet; supplied by the controller.
    void finish() const;
    // What "Cancel", Escape and closing the window do: closes the sheet, stopping an import or a
    // handoff under way, and says whether it did. A handoff that can no longer be stopped is
    // waited for instead: the sheet says so, and closes once the save has ended.
    bool cancel();
    void setFinish(std::function<void()> finish);

    // Handing one draft to the main application.
    struct Handoff {
        // Runs on a thread of its own, blocks until the application has taken the draft, and
        // throws when it could not (the error's text is shown with the draft). It gives up soon
        // once the installed cancellation flag is set.
        std::function<void()> run;
        // Called on the main thread when the user cancels while `run` is under way: true when
        // the handoff was stopped before anything was written, false when the application has
        // the draft already and the save can no longer be stopped. Empty: always stoppable.
        std::function<bool()> withdraw = nullptr;
    };
    // Hands a draft to the main application; supplied by the controller. It runs on the main
    // thread and gives the handoff, or throws when no handoff can be made. A handoff without
    // `run` has nothing to wait for.
    void setSave(std::function<Handoff(const model::RecipeDraft&)> save);

    // Observers are called on the main thread after each change that notifies.
    using ObserverToken = int;
    ObserverToken observe(std::function<void()> observer);
    void removeObserver(ObserverToken token);

    // Starts the import of the shared items (import::ImportRun) on the worker thread, which also
    // reads the shared files, and returns at once. Never fails: failures end in the failed phase.
    // Called once per sheet.
    void load(std::vector<import::SharedItem> items);
    // Whether an import is under way (started and its phase not yet set).
    bool isImporting() const { return importing_; }

    // Hands the draft over on a thread of its own and returns at once, showing the saving phase.
    // On success it shows the saved phase and closes the sheet after the pause; on failure the
    // draft is ready again, with the reason (and the ready phase's notice, if it had one).
    void commit(const model::RecipeDraft& draft);
    // Hands each of the drafts over in turn, as `commit` hands one (one handoff each), on one
    // thread. Cancel withdraws the one under way and those after it, which are then not opened.
    // When one fails, the ready phase comes back with it and those after it, the reason and the
    // ready phase's notice; those saved are gone from it.
    void commit(std::vector<model::RecipeDraft> drafts);
    // What Save does in the ready phase: hands over the chosen recipes. Nothing when none is.
    void commitChosen();
    // Chooses whether Save hands over the ready phase's recipe at `index` (Ready::recipe).
    void choose(std::size_t index, bool chosen);
    // Whether a handoff is under way.
    bool isSaving() const { return std::holds_alternative<Saving>(phase_); }

    // Makes a running import give up and waits for its thread to end. Its result is dropped. A
    // handoff under way stops waiting for the application, which goes on by itself.
    void cancelImport();

private:
    void notify();
    void postToMain(std::function<void()> work);
    void runImport(const std::vector<import::SharedItem>& items);
    void showSaved();

    MainThread& mainThread_;
    std::unique_ptr<import::Importer> importer_;
    Phase phase_ = Loading{};
    std::function<void()> finish_;
    std::function<Handoff(const model::RecipeDraft&)> save_;
    std::vector<std::pair<ObserverToken, std::function<void()>>> observers_;
    ObserverToken nextToken_ = 0;

    bool importing_ = false;
    bool finishPending_ = false;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::thread saver_;
    std::function<bool()> withdraw_; // of the handoffs under way
    // Work posted to the main thread checks this before touching the model, which may be gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace cuvo::share
