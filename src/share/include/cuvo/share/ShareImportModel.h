#pragma once

// The state of one share sheet and the import that fills it. It picks the recipe source out of
// the shared items (a file first, a web page second; several pictures together as the pages of
// one document), runs the matching importer on one worker thread, and holds the outcome as a
// phase that the sheet shows. State is read and written on the main thread only; the worker
// hands its results back through the main-thread dispatcher.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/platform/Url.h"
#include "cuvo/share/MainThread.h"
#include "cuvo/share/SharedItem.h"

#include <atomic>
#include <chrono>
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
        friend bool operator==(const Ready&, const Ready&) = default;
    };
    struct Failed {
        std::string message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    // "Save" was pressed and the draft is on its way to the main application.
    struct Saving {
        model::RecipeDraft draft;
        friend bool operator==(const Saving&, const Saving&) = default;
    };
    struct Saved {
        friend bool operator==(const Saved&, const Saved&) = default;
    };
    using Phase = std::variant<Loading, Ready, Failed, Saving, Saved>;

    // A shared file as the document importer gets it: its bytes, the supported type it is
    // imported as, and its name (without folders) for messages.
    struct DocumentFile {
        std::string data;
        platform::UTType type;
        std::string name;
    };

    // What the document importer gives: the draft, and the notice shown with it, if any.
    struct DocumentDraft {
        model::RecipeDraft draft;
        std::optional<std::string> notice;
    };

    // What the import calls. Every function runs on the worker thread and blocks until it is done;
    // the importers that can fail throw. `cancel` runs on the main thread while an import may be
    // under way and makes whatever it waits for give up soon.
    struct Importers {
        std::function<std::vector<platform::UTType>()> supportedTypes;
        // One PDF or picture, or several pictures as the pages of one document in the order
        // shared.
        std::function<DocumentDraft(const std::vector<DocumentFile>& files)> documentDraft;
        std::function<model::RecipeDraft(const std::string& html, const platform::Url& pageURL)>
            parse;
        std::function<void(model::RecipeDraft& draft)> loadImage;
        std::function<model::RecipeDraft(const platform::Url& address)> fetchDraft;
        std::function<void()> cancel;

        // The system's own importers. The language-model server and model name, when given, take
        // the place of those the environment names.
        static Importers standard(std::optional<std::string> languageModelURL = std::nullopt,
                                  std::optional<std::string> modelName = std::nullopt);
    };

    static constexpr const char* noPageMessage = "Couldn’t find a web page to import.";
    // Shown for a handoff that failed without saying why.
    static constexpr const char* handoffMessage =
        "Couldn’t hand the recipe to Cuvo. Open Cuvo once, then try again.";
    // Shown with a draft that the rules alone read because the language model the user named
    // could not be used; `reason` says why, in one sentence.
    static std::string languageModelNotice(const std::string& reason);
    // Shown for a failure that carries no text of its own.
    static constexpr const char* unknownErrorMessage = "The operation couldn’t be completed.";
    // How long the saved phase shows before the sheet closes.
    static constexpr std::chrono::milliseconds finishPause{700};

    explicit ShareImportModel(MainThread& mainThread, Importers importers = Importers::standard());
    ~ShareImportModel();
    ShareImportModel(const ShareImportModel&) = delete;
    ShareImportModel& operator=(const ShareImportModel&) = delete;

    const Phase& phase() const { return phase_; }
    void setPhase(Phase phase);

    const std::optional<platform::Url>& pageURL() const { return pageURL_; }
    void setPageURL(std::optional<platform::Url> pageURL);

    // Closes the sheet; supplied by the controller.
    void finish() const;
    void setFinish(std::function<void()> finish);

    // The work that hands one draft to the main application: it runs on a thread of its own,
    // blocks until the application has taken the draft, and throws when it could not (the
    // error's text is shown with the draft). It gives up soon once the installed cancellation
    // flag is set.
    using Handoff = std::function<void()>;
    // Hands a draft to the main application; supplied by the controller. It runs on the main
    // thread and gives the handoff's work, or throws when no handoff can be made.
    void setSave(std::function<Handoff(const model::RecipeDraft&)> save);

    // Observers are called on the main thread after each change that notifies.
    using ObserverToken = int;
    ObserverToken observe(std::function<void()> observer);
    void removeObserver(ObserverToken token);

    // Starts the import of the shared items on the worker thread, which also reads the shared
    // files, and returns at once. Never fails: failures end in the failed phase. Called once per
    // sheet.
    void load(std::vector<SharedItem> items);
    // Whether an import is under way (started and its phase not yet set).
    bool isImporting() const { return importing_; }

    // Hands the draft over on a thread of its own and returns at once, showing the saving phase.
    // On success it shows the saved phase and closes the sheet after the pause; on failure the
    // draft is ready again, with the reason (and the ready phase's notice, if it had one).
    void commit(const model::RecipeDraft& draft);
    // Whether a handoff is under way.
    bool isSaving() const { return std::holds_alternative<Saving>(phase_); }

    // Makes a running import give up and waits for its thread to end. Its result is dropped. A
    // handoff under way stops waiting for the application, which goes on by itself.
    void cancelImport();

private:
    void notify();
    void postToMain(std::function<void()> work);
    void runImport(const std::vector<SharedItem>& items);
    void showSaved();
    // The shared files that make the document, and what the sheet says about those left out.
    struct SharedDocument {
        std::vector<DocumentFile> files;
        std::optional<std::string> notice;
    };
    // Throws when the file to import is too large to import.
    SharedDocument sharedFiles(const std::vector<SharedItem>& items) const;
    std::pair<std::optional<platform::Url>, std::optional<std::string>>
    sharedPage(const std::vector<SharedItem>& items) const;

    MainThread& mainThread_;
    Importers importers_;
    Phase phase_ = Loading{};
    std::optional<platform::Url> pageURL_;
    std::function<void()> finish_;
    std::function<Handoff(const model::RecipeDraft&)> save_;
    std::vector<std::pair<ObserverToken, std::function<void()>>> observers_;
    ObserverToken nextToken_ = 0;

    bool importing_ = false;
    bool finishPending_ = false;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::thread saver_;
    // Work posted to the main thread checks this before touching the model, which may be gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace cuvo::share
