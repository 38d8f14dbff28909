#include "cuvo/share/ShareImportModel.h"

#include "cuvo/import/ImportRun.h"
#include "cuvo/import/StandardImporter.h"
#include "cuvo/platform/Cancellation.h"

#include <algorithm>
#include <exception>
#include <iterator>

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

std::vector<model::RecipeDraft> ShareImportModel::Ready::chosenRecipes() const {
    std::vector<model::RecipeDraft> result;
    for (std::size_t i = 0; i < recipeCount(); ++i)
        if (isChosen(i))
            result.push_back(recipe(i));
    return result;
}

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
        std::vector<import::ImportedDraft> read = import::ImportRun::runAll(items, *importer_);
        Ready ready{std::move(read.front().draft), std::nullopt, std::move(read.front().notice)};
        for (std::size_t i = 1; i < read.size(); ++i)
            ready.more.push_back(std::move(read[i].draft));
        phase = std::move(ready);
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
    commit(std::vector{draft});
}

void ShareImportModel::commitChosen() {
    if (const auto* ready = std::get_if<Ready>(&phase_))
        commit(ready->chosenRecipes()); // the phase (and its drafts) changes during commit
}

void ShareImportModel::choose(std::size_t index, bool chosen) {
    const auto* ready = std::get_if<Ready>(&phase_);
    if (!ready || index >= ready->recipeCount() || ready->isChosen(index) == chosen)
        return;
    Ready next = *ready;
    next.chosen.resize(next.recipeCount(), true);
    next.chosen[index] = chosen;
    setPhase(std::move(next));
}

namespace {

// The ready phase of drafts that were not saved, with why, and the notice they were read with.
ShareImportModel::Ready readyAgain(std::vector<model::RecipeDraft> drafts, std::string error,
                                   std::optional<std::string> notice) {
    ShareImportModel::Ready ready{std::move(drafts.front()), std::move(error), std::move(notice)};
    ready.more.assign(std::make_move_iterator(drafts.begin() + 1),
                      std::make_move_iterator(drafts.end()));
    return ready;
}

// The handoffs of one Save, run one after another on the saver's thread.
struct HandoffQueue {
    std::vector<ShareImportModel::Handoff> handoffs;
    std::atomic<std::size_t> current{0}; // the handoff under way
    std::atomic<bool> stopped{false};    // cancelled: none after the current one starts

    // The handoffs from `first` on are withdrawn; true when the first of them was stopped in
    // time.
    bool withdrawFrom(std::size_t first) {
        bool inTime = true;
        for (std::size_t i = first; i < handoffs.size(); ++i)
            if (handoffs[i].withdraw && !handoffs[i].withdraw() && i == first)
                inTime = false;
        return inTime;
    }
};

} // namespace

void ShareImportModel::commit(std::vector<model::RecipeDraft> drafts) {
    if (isSaving() || drafts.empty())
        return;
    // The notice is about how the drafts were read: drafts that come back keep it.
    std::optional<std::string> notice;
    if (const auto* ready = std::get_if<Ready>(&phase_))
        notice = ready->notice;
    auto queue = std::make_shared<HandoffQueue>();
    try {
        if (save_)
            for (const model::RecipeDraft& draft : drafts)
                queue->handoffs.push_back(save_(draft));
    } catch (...) {
        queue->withdrawFrom(0);
        setPhase(readyAgain(std::move(drafts), messageOf(std::current_exception(), handoffMessage),
                            notice));
        return;
    }
    if (std::ranges::none_of(queue->handoffs,
                             [](const Handoff& handoff) { return bool(handoff.run); })) {
        showSaved(); // nothing to wait for
        return;
    }
    // The previous handoff, if any, ended before its draft was ready again.
    if (saver_.joinable())
        saver_.join();
    withdraw_ = [queue] {
        queue->stopped = true;
        return queue->withdrawFrom(queue->current);
    };
    setPhase(Saving{drafts.front()});
    saver_ = std::thread([this, drafts = std::move(drafts), notice, queue]() mutable {
        platform::Cancellation::Scope cancellation(*cancelled_);
        std::optional<std::string> error;
        std::size_t at = 0;
        for (; at < queue->handoffs.size(); ++at) {
            queue->current = at;
            // A cancelled handoff still runs: its receiver finds it withdrawn and writes nothing.
            // None after it starts.
            if (at > 0 && queue->stopped)
                break;
            if (!queue->handoffs[at].run)
                continue;
            try {
                queue->handoffs[at].run();
            } catch (...) {
                error = messageOf(std::current_exception(), handoffMessage);
                break;
            }
        }
        if (*cancelled_)
            return;
        postToMain([this, drafts = std::move(drafts), error, notice, queue, at]() mutable {
            withdraw_ = nullptr;
            if (!error) {
                showSaved();
                return;
            }
            // Those after the failed one were never opened: their receipts go.
            queue->withdrawFrom(at + 1);
            drafts.erase(drafts.begin(), drafts.begin() + static_cast<std::ptrdiff_t>(at));
            setPhase(readyAgain(std::move(drafts), *error, notice));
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
