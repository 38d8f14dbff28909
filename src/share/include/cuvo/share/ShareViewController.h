#pragma once

// The sheet's entry object: owns the model and the sheet (a 420 × 480 window), gives the model
// its two actions (close the sheet; hand a draft to Cuvo) and starts the import of the shared
// items.

#include "cuvo/import/Importer.h"
#include "cuvo/import/SharedItem.h"
#include "cuvo/platform/Url.h"
#include "cuvo/share/MainThread.h"
#include "cuvo/share/ShareImportModel.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cuvo::share {

// One share request: what was shared, and how to end the request (the front end closes the sheet).
struct ExtensionContext {
    std::vector<import::SharedItem> inputItems;
    std::function<void()> completeRequest;
};

class ShareViewController : public QObject {
    Q_OBJECT
public:
    // The handoff of a link to the application that opens it: its work returns once the
    // application has taken the link and throws when it could not, with the reason as what().
    using LinkOpener = std::function<ShareImportModel::Handoff(const platform::Url&)>;

    // The import runs with `importer`, the system's own unless one is given.
    explicit ShareViewController(std::optional<ExtensionContext> context,
                                 std::unique_ptr<import::Importer> importer = nullptr,
                                 LinkOpener openLink = defaultLinkOpener());
    ~ShareViewController() override;

    // Opens links through the desktop. Each link gets a receipt (import::HandoffReceipt) that
    // tells our receiver this Save from a link a web page sent, and that Cancel withdraws.
    static LinkOpener defaultLinkOpener();

    ShareImportModel& model() { return *model_; }
    // The sheet, once the view is loaded (a top-level window the front end shows).
    QWidget* view() const { return view_; }
    QSize preferredContentSize() const { return preferredContentSize_; }

    // Builds the sheet, wires the model's actions and starts the import; returns at once.
    void loadView();
    // The same without a window, for front ends that show the sheet in other ways (a terminal).
    void loadWithoutView();

    // The link "Save" would open for the draft (import::HandoffLink).
    static std::optional<platform::Url> handoffLink(const model::RecipeDraft& draft);

private:
    void wireActions();
    void startImport();
    void completeRequest();

    std::optional<ExtensionContext> context_;
    bool completed_ = false;
    LinkOpener openLink_;
    QtMainThread mainThread_;
    std::unique_ptr<ShareImportModel> model_;
    QPointer<QWidget> view_;
    QSize preferredContentSize_;
};

} // namespace cuvo::share
