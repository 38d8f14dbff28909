#include "cuvo/share/ShareImportModel.h"

#include "cuvo/platform/Cancellation.h"
#include "cuvo/web/PageAddress.h"

#include <exception>
#include <filesystem>
#include <string_view>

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

// Of several documents of one kind only one is read: the sheet says which.
std::string firstDocumentNotice(const std::string& name, std::size_t shared, bool firstShared,
                                const platform::UTType& type) {
    const std::string count =
        std::to_string(shared) + (type.conforms(platform::UTType::pdf) ? " PDFs" : " files");
    if (firstShared)
        return "Reading the first of " + count + ": " + name + ".";
    return "Reading " + name + ", the first of " + count + " that could be opened.";
}

// Notices about one draft, in the order they arose.
std::optional<std::string> joined(std::optional<std::string> first,
                                  std::optional<std::string> second) {
    if (first && second)
        return *first + "\n" + *second;
    return first ? first : second;
}

} // namespace

std::string ShareImportModel::languageModelNotice(const std::string& reason) {
    std::string_view why = reason;
    if (why.ends_with('.'))
        why.remove_suffix(1);
    return "The language model couldn’t be used (" + std::string(why) +
           "), so the recipe was read by the rules alone.";
}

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

void ShareImportModel::load(std::vector<SharedItem> items) {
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

void ShareImportModel::runImport(const std::vector<SharedItem>& items) {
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

    SharedDocument shared;
    try {
        shared = sharedFiles(items);
    } catch (...) {
        // A file the user shared is too large to import: they learn that, not of another item.
        end(Failed{messageOf(std::current_exception())});
        return;
    }
    if (!shared.files.empty()) {
        try {
            DocumentDraft read = importers_.documentDraft(shared.files);
            end(Ready{std::move(read.draft), std::nullopt,
                      joined(std::move(shared.notice), std::move(read.notice))});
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

ShareImportModel::SharedDocument
ShareImportModel::sharedFiles(const std::vector<SharedItem>& items) const {
    if (!importers_.supportedTypes)
        return {}; // a model without a document importer takes pages only
    // Each file's type, told once; a file that cannot be read has none and is passed over.
    std::vector<std::pair<const SharedFile*, platform::UTType>> files;
    for (const auto& item : items) {
        if (*cancelled_)
            return {};
        if (const auto* file = std::get_if<SharedFile>(&item))
            if (auto type = file->type())
                files.emplace_back(file, std::move(*type));
    }
    // The importer's order of types decides, not the order the files were shared in: a PDF
    // shared with pictures wins over them. Pictures shared together are the pages of one
    // document, in the order shared (facing cookbook pages, a recipe in screenshots); a PDF is a
    // document of its own, so of several PDFs the first that can be read is taken.
    for (const auto& supported : importers_.supportedTypes()) {
        const bool pages = supported.conforms(platform::UTType::image);
        SharedDocument document;
        std::size_t shared = 0;
        bool firstShared = false;
        for (const auto& [file, type] : files) {
            if (*cancelled_)
                return {};
            if (!type.conforms(supported))
                continue;
            ++shared;
            if (!pages && !document.files.empty())
                continue; // counted only, for the notice
            if (auto bytes = file->contents()) {
                document.files.push_back(
                    DocumentFile{std::move(*bytes), supported,
                                 std::filesystem::path(file->path).filename().string()});
                firstShared = firstShared || shared == 1;
            }
        }
        if (document.files.empty())
            continue;
        if (!pages && shared > 1)
            document.notice =
                firstDocumentNotice(document.files.front().name, shared, firstShared, supported);
        return document;
    }
    return {};
}

std::pair<std::optional<platform::Url>, std::optional<std::string>>
ShareImportModel::sharedPage(const std::vector<SharedItem>& items) const {
    for (const auto& item : items) {
        if (*cancelled_)
            return {};
        // Only web pages: a local page's address would lead the import to local files.
        if (const auto* page = std::get_if<SharedPage>(&item))
            if (auto address = web::PageAddress::fromUserText(page->address))
                return {std::move(address), page->html};
    }
    for (const auto& item : items) {
        if (*cancelled_)
            return {};
        // Only web addresses: a local file address must not read files into the draft.
        if (const auto* address = std::get_if<platform::Url>(&item);
            address && address->isWebAddress())
            return {*address, std::nullopt};
    }
    return {};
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
    if (!handoff) {
        showSaved(); // nothing to wait for
        return;
    }
    // The previous handoff, if any, ended before its draft was ready again.
    if (saver_.joinable())
        saver_.join();
    setPhase(Saving{draft});
    saver_ = std::thread([this, draft, notice, handoff = std::move(handoff)] {
        platform::Cancellation::Scope cancellation(*cancelled_);
        std::optional<std::string> error;
        try {
            handoff();
        } catch (...) {
            error = messageOf(std::current_exception(), handoffMessage);
        }
        if (*cancelled_)
            return;
        postToMain([this, draft, error, notice] {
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
        if (importers_.cancel)
            importers_.cancel();
        worker_.join();
        importing_ = false;
    }
    if (saver_.joinable())
        saver_.join();
}

} // namespace cuvo::share
