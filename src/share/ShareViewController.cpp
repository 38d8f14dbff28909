#include "cuvo/share/ShareViewController.h"

#include "cuvo/import/HandoffLink.h"
#include "cuvo/import/HandoffReceipt.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/DesktopLink.h"
#include "cuvo/platform/RuntimeFolder.h"
#include "cuvo/share/ShareImportView.h"
#include "cuvo/share/SheetContent.h"

#include <QCloseEvent>
#include <stdexcept>

namespace cuvo::share {

namespace {

// The program that receives links on this system. It reports how the saving went by its exit
// status, so the handoff waits for it; any other application has taken a link once it runs.
constexpr const char* linkReceiver = "cuvo-save";

// No link could be made of the draft.
struct NoLink : std::runtime_error {
    NoLink() : std::runtime_error(import::HandoffLink::noLinkMessage) {}
};

// The window around the sheet. Closing it from the desktop is the same as "Cancel".
class SheetWindow : public ShareImportView {
public:
    using ShareImportView::ShareImportView;
    // Whether the sheet closes; a save that can no longer be stopped keeps it open.
    std::function<bool()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (onClose) {
            auto close = std::move(onClose); // closing may come back here
            onClose = nullptr;
            if (!close()) {
                onClose = std::move(close);
                event->ignore();
                return;
            }
        }
        event->accept();
    }
};

} // namespace

ShareViewController::ShareViewController(std::optional<ExtensionContext> context,
                                         std::unique_ptr<import::Importer> importer,
                                         LinkOpener openLink)
    : context_(std::move(context)), openLink_(std::move(openLink)),
      model_(std::make_unique<ShareImportModel>(mainThread_, std::move(importer))) {}

ShareViewController::~ShareViewController() {
    delete view_.data();
    // The model's actions point back here; nothing may call them while the controller goes.
    model_->setFinish({});
    model_->setSave({});
    model_->cancelImport();
}

void ShareViewController::completeRequest() {
    // "Cancel", closing the window and the end of a save all end the request; it ends once.
    if (completed_ || !context_ || !context_->completeRequest)
        return;
    completed_ = true;
    context_->completeRequest();
}

ShareViewController::LinkOpener ShareViewController::defaultLinkOpener() {
    return [](const platform::Url& link) {
        std::shared_ptr<import::HandoffReceipt> receipt;
        if (const auto folder = platform::RuntimeFolder::path())
            if (auto issued = import::HandoffReceipt::issue(link.absoluteString(), *folder))
                receipt = std::make_shared<import::HandoffReceipt>(std::move(*issued));
        ShareImportModel::Handoff handoff;
        handoff.run = [link] {
            platform::DesktopLink::Options options;
            options.reportingPrograms = {linkReceiver};
            options.cancelled = platform::Cancellation::installedFlag();
            platform::DesktopLink::open(link, options);
        };
        // Without a receipt the receiver asks the user before it writes anything.
        handoff.withdraw = [receipt] { return !receipt || receipt->withdraw(); };
        return handoff;
    };
}

std::optional<platform::Url> ShareViewController::handoffLink(const model::RecipeDraft& draft) {
    return import::HandoffLink::link(draft);
}

void ShareViewController::loadView() {
    wireActions();
    auto* window = new SheetWindow(*model_);
    window->setWindowTitle(QString::fromUtf8(SheetContent::sheetTitle.data(),
                                             qsizetype(SheetContent::sheetTitle.size())));
    window->setFixedSize(ShareImportView::width, ShareImportView::height);
    QPointer<ShareViewController> self(this);
    window->onClose = [self] { return !self || self->model_->cancel(); };
    view_ = window;
    preferredContentSize_ = window->size();
    startImport();
}

void ShareViewController::loadWithoutView() {
    wireActions();
    startImport();
}

void ShareViewController::wireActions() {
    QPointer<ShareViewController> self(this);
    model_->setFinish([self] {
        if (self)
            self->completeRequest();
    });
    model_->setSave([self](const model::RecipeDraft& draft) -> ShareImportModel::Handoff {
        auto link = handoffLink(draft);
        if (!link)
            throw NoLink();
        // The handoff runs on its own thread, which must not reach back here.
        const LinkOpener& open = self && self->openLink_ ? self->openLink_ : defaultLinkOpener();
        return open(*link);
    });
}

void ShareViewController::startImport() {
    std::vector<import::SharedItem> items;
    if (context_)
        items = context_->inputItems;
    model_->load(std::move(items));
}

} // namespace cuvo::share
