#include "cuvo/share/ShareImportModel.h"

#include "cuvo/platform/Cancellation.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace cuvo::share {

namespace {

// Waits on the worker thread for one answer of an item provider. The provider may answer on any
// thread; only its first answer counts, and a provider that drops its completion unanswered
// counts as answering with nothing. A cancelled import stops waiting.
template <typename T> class ProviderAnswer {
public:
    // The completion to hand to the provider.
    std::function<void(std::optional<T>, std::exception_ptr)> completion() {
        auto state = state_;
        auto unanswered = std::shared_ptr<void>(nullptr, [state](void*) { state->set({}); });
        return [state, unanswered](std::optional<T> value, std::exception_ptr) {
            state->set(std::move(value));
        };
    }

    std::optional<T> wait(const std::atomic<bool>& cancelled) {
        std::unique_lock lock(state_->mutex);
        while (!state_->answered) {
            if (cancelled)
                return std::nullopt;
            state_->condition.wait_for(lock, std::chrono::milliseconds(50));
        }
        return state_->value;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable condition;
        bool answered = false;
        std::optional<T> value;

        void set(std::optional<T> answer) {
            {
                std::lock_guard lock(mutex);
                if (answered)
                    return;
                answered = true;
                value = std::move(answer);
            }
            condition.notify_all();
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

std::vector<const ItemProvider*> attachments(const std::vector<ExtensionItem>& items) {
    std::vector<const ItemProvider*> providers;
    for (const auto& item : items)
        for (const auto& provider : item.attachments)
            providers.push_back(&provider);
    return providers;
}

std::string messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::string message = e.what();
        return message.empty() ? ShareImportModel::unknownErrorMessage : message;
    } catch (...) {
        return ShareImportModel::unknownErrorMessage;
    }
}

} // namespace

ShareImportModel::ShareImportModel(MainThread& mainThread, Importers importers)
    : mainThread_(mainThread), importers_(std::move(importers)) {}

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

void ShareImportModel::setPageURL(std::optional<platform::Url> pageURL) {
    if (pageURL == pageURL_)
        return;
    pageURL_ = std::move(pageURL);
    notify();
}

void ShareImportModel::finish() const {
    if (finish_)
        finish_();
}

void ShareImportModel::setFinish(std::function<void()> finish) {
    finish_ = std::move(finish);
    notify();
}

void ShareImportModel::setSave(std::function<void(const model::RecipeDraft&)> save) {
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

void ShareImportModel::load(std::vector<ExtensionItem> items) {
    if (importing_ || worker_.joinable())
        return;
    importing_ = true;
    worker_ = std::thread([this, items = std::move(items)]() mutable {
        try {
            runImport(std::move(items));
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

void ShareImportModel::runImport(std::vector<ExtensionItem> items) {
    const auto& cancelled = *cancelled_;
    // Transfers, rendering and recognition on this thread give up once the flag is set.
    platform::Cancellation::Scope cancellation(cancelled);
    auto end = [this, &cancelled](Phase phase) {
        if (cancelled)
            return;
        postToMain([this, phase = std::move(phase)]() mutable {
            importing_ = false;
            setPhase(std::move(phase));
        });
    };

    if (auto file = sharedFile(items)) {
        try {
            end(Ready{importers_.documentDraft(file->first, file->second)});
        } catch (...) {
            end(Failed{messageOf(std::current_exception())});
        }
        return;
    }
    if (cancelled)
        return;

    auto [address, html] = sharedPage(items);
    if (cancelled)
        return;
    postToMain([this, address = address] { setPageURL(address); });
    if (!address) {
        end(Failed{noPageMessage});
        return;
    }

    if (html) {
        std::optional<model::RecipeDraft> parsed;
        try {
            parsed = importers_.parse(*html, *address);
        } catch (...) {
            // A page whose HTML gives no recipe is downloaded instead; its error is not shown.
        }
        if (parsed && parsed->isComplete()) {
            try {
                importers_.loadImage(*parsed);
            } catch (...) {
                // Loading the photo never fails the import; the draft keeps what it had.
            }
            end(Ready{std::move(*parsed)});
            return;
        }
    }
    if (cancelled)
        return;

    try {
        end(Ready{importers_.fetchDraft(*address)});
    } catch (...) {
        end(Failed{messageOf(std::current_exception())});
    }
}

std::optional<std::pair<std::string, platform::UTType>>
ShareImportModel::sharedFile(const std::vector<ExtensionItem>& items) const {
    auto providers = attachments(items);
    if (!importers_.supportedTypes)
        return std::nullopt; // a model without a document importer takes pages only
    for (const auto& type : importers_.supportedTypes()) {
        for (const auto* provider : providers) {
            if (*cancelled_)
                return std::nullopt;
            if (!provider->hasItemConformingTo(type.identifier()))
                continue;
            ProviderAnswer<std::string> answer;
            provider->loadDataRepresentation(type.identifier(), answer.completion());
            if (auto bytes = answer.wait(*cancelled_))
                return std::pair{std::move(*bytes), type};
        }
    }
    return std::nullopt;
}

std::pair<std::optional<platform::Url>, std::optional<std::string>>
ShareImportModel::sharedPage(const std::vector<ExtensionItem>& items) const {
    auto providers = attachments(items);

    for (const auto* provider : providers) {
        if (*cancelled_)
            return {};
        if (!provider->hasItemConformingTo(platform::UTType::propertyList.identifier()))
            continue;
        ProviderAnswer<ItemProvider::PropertyList> answer;
        provider->loadItem(platform::UTType::propertyList.identifier(), answer.completion());
        auto item = answer.wait(*cancelled_);
        if (!item)
            continue;
        const auto* results = item->member(ItemProvider::javaScriptPreprocessingResultsKey);
        if (!results || !results->asObject())
            continue;
        std::optional<platform::Url> address;
        std::optional<std::string> html;
        if (const auto* url = results->member("url"); url && url->asString())
            address = platform::Url::parse(*url->asString());
        if (const auto* text = results->member("html"); text && text->asString())
            html = *text->asString();
        if (address)
            return {std::move(address), std::move(html)};
    }

    for (const auto* provider : providers) {
        if (*cancelled_)
            return {};
        if (!provider->hasItemConformingTo(platform::UTType::url.identifier()))
            continue;
        ProviderAnswer<platform::Url> answer;
        provider->loadURL(answer.completion());
        auto address = answer.wait(*cancelled_);
        // Only web addresses: a local file address must not read files into the draft.
        if (address && address->scheme().starts_with("http"))
            return {std::move(address), std::nullopt};
    }
    return {};
}

void ShareImportModel::commit(const model::RecipeDraft& draft) {
    try {
        if (save_)
            save_(draft);
    } catch (...) {
        setPhase(Failed{handoffMessage});
        return;
    }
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
    if (!worker_.joinable())
        return;
    *cancelled_ = true;
    if (importers_.cancel)
        importers_.cancel();
    worker_.join();
    importing_ = false;
}

} // namespace cuvo::share
