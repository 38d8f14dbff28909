#include "cuvo/share/ShareImportModel.h"

#include "cuvo/import/ImportRun.h"
#include "cuvo/import/StandardImporter.h"
#include "cuvo/platform/Cancellation.h"

#include <exception>

namespace cuvo::share {

namespace {

std::string messageOf(std::exception_ptr error,
                      const char* fallback = ShareImportModel::unknownErrorMessage) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::string message = e.what();
        return message.empty() ? fallback : message;
    } catch (...) {
        return fallback;
    }
}

} // namespace

ShareImportModel::ShareImportModel(MainThread& mainThread,
                                   std::unique_ptr<import::Importer> importer)
    : mainThread_(mainThread),
      importer_(importer ? std::move(importer) : std::make_unique<import::StandardImporter>()) {}

ShareImportModel::~ShareImportModel() {
    cancelImport();
    *alive_ = false;
    // The pause before closing was cut short: the sheet closes all the same.
    if (finishPending_) {
        finishPending_ = false;
        if (finish_)
            finish_();
    }
}

void ShareImportModel::notify() {
    auto observers = observers_; // an observer may add or remove observers
    for (const auto& [token, observer] : observers)
        observer();
}

void ShareImportModel::setPhase(Phase phase) {
    phase_ = std::move(phase);
    notify();
}

void ShareImportModel::finish() const {
    if (finish_)
        finish_();
}

bool ShareImportModel::cancel() {
    if (const auto* saving = std::get_if<Saving>(&phase_)) {
        if (saving->tooLateToCancel)
            return false;
        if (withdraw_ && !withdraw_()) {
            setPhase(Saving{saving->draft, true});
            return false;
        }
    }
    finish();
    return true;
}

void ShareImportModel::setFinish(std::function<void()> finish) {
    finish_ = std::move(finish);
    notify();
}

void ShareImportModel::setSave(std::function<Handoff(const model::RecipeDraft&)> save) {
    save_ = std::move(save);
    notify();
}

ShareImportModel::ObserverToken ShareImportModel::observe(std::function<void()> observer) {
    observers_.emplace_back(++nextToken_, std::move(observer));
    return nextToken_;
}

void ShareImportModel::removeObserver(ObserverToken token) {
    std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

void ShareImportModel::postToMain(std::function<void()> work) {
    mainThread_.post([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        auto isAlive = alive.lock();
        if (isAlive && *isAlive)
            work();
    });
}

void ShareImportModel::load(std::vector<import::SharedItem> items) {
    if (importing_ || worker_.joinable())
        return;
    importing_ = true;
    worker_ = std::thread([this, items = std::move(items)]() mutable {
        try {
            runImport(items);
        } catch (...) {
            // runImport catches what the importers throw; this is the last guard of the thread.
            auto message = messageOf(std::current_exception());
            postToMain([this, message] {
                importing_ = false;
                setPhase(Failed{message});
            });
        }
    });
}

void ShareImportModel::runImport(const std::vector<import::SharedItem>& items) {
    const auto& cancelled = *cancelled_;
    // Transfers, rendering and recognition on this thread give up once the flag is set.
    platform::Cancellation::Scope cancellation(cancelled);
    Phase phase;
    try {
        import::ImportedDraft read = import::ImportRun::run(items, *importer_);
        phase = Ready{std::move(read.draft), std::nullopt, std::move(read.notice)};
    } catch (...) {
        phase = Failed{messageOf(std::current_exception())};
    }
    // A cancelled import's result is dropped: the sheet is closing.
    if (cancelled)
        return;
    postToMain([this, phase = std::move(phase)]() mutable {
        importing_ = false;
        setPhase(std::move(phase));
    });
}

void ShareImportModel::commit(const model::RecipeDraft& draft) {
    if (isSaving())
        return;
    // The notice is about how the draft was read: a draft that comes back keeps it.
    std::optional<std::string> notice;
    if (const auto* ready = std::get_if<Ready>(&phase_))
        notice = ready->notice;
    Handoff handoff;
    try {
        if (save_)
            handoff = save_(draft);
    } catch (...) {
        setPhase(Ready{draft, messageOf(std::current_exception(), handoffMessage), notice});
        return;
    }
    if (!handoff.run) {
        showSaved(); // nothing to wait for
        return;
    }
    // The previous handoff, if any, ended before its draft was ready again.
    if (saver_.joinable())
        saver_.join();
    withdraw_ = std::move(handoff.withdraw);
    setPhase(Saving{draft});
    saver_ = std::thread([this, draft, notice, run = std::move(handoff.run)] {
        platform::Cancellation::Scope cancellation(*cancelled_);
        std::optional<std::string> error;
        try {
            run();
        } catch (...) {
            error = messageOf(std::current_exception(), handoffMessage);
        }
        if (*cancelled_)
            return;
        postToMain([this, draft, error, notice] {
            withdraw_ = nullptr;
            if (error)
                setPhase(Ready{draft, error, notice});
            else
                showSaved();
        });
    });
}

void ShareImportModel::showSaved() {
    setPhase(Saved{});
    finishPending_ = true;
    mainThread_.postAfter(finishPause, [this, alive = std::weak_ptr<bool>(alive_)] {
        auto isAlive = alive.lock();
        if (!isAlive || !*isAlive || !finishPending_)
            return;
        finishPending_ = false;
        finish();
    });
}

void ShareImportModel::cancelImport() {
    if (!worker_.joinable() && !saver_.joinable())
        return;
    *cancelled_ = true;
    if (worker_.joinable()) {
        importer_->cancel();
        worker_.join();
        importing_ = false;
    }
    if (saver_.joinable())
        saver_.join();
}

} // namespace cuvo::share
