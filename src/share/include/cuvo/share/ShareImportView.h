#pragma once

// The share sheet: a title bar with "Cancel" and "Save", a divider, and below them what the model
// is doing (a spinner while it imports, a preview of the ready draft with its ingredient lines
// and steps, or a short message when it failed or has saved), drawn from SheetContent. It keeps no
// state of its own and rebuilds its content from the model's phase whenever the phase changes
// (not for a recipe of several chosen or left out, which its box shows). Save is the default
// button: Return and Enter press it in the ready phase, where it holds the focus;
// Escape is Cancel in every phase.

#include "cuvo/share/ShareImportModel.h"
#include "cuvo/share/SheetContent.h"

#include <QWidget>
#include <optional>
#include <vector>

class QKeyEvent;
class QPushButton;
class QVBoxLayout;

namespace cuvo::share {

class ShareImportView : public QWidget {
    Q_OBJECT
public:
    // The size the controller gives the sheet.
    static constexpr int width = 420;
    static constexpr int height = 480;
    // Longer side to which the preview picture is decoded.
    static constexpr int previewPixelSize = 800;

    explicit ShareImportView(ShareImportModel& model, QWidget* parent = nullptr);
    ~ShareImportView() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPhase();
    QWidget* makeContent(const ShareImportModel::Phase& phase);
    QWidget* makeWaiting(const QString& message);
    QWidget* makePreview(const std::vector<SheetContent::Block>& blocks,
                         const ShareImportModel::Ready& ready);
    QWidget* makeEmptyState(const QString& symbol, const QString& title,
                            const std::optional<QString>& description);

    ShareImportModel& model_;
    ShareImportModel::ObserverToken observer_;
    std::optional<ShareImportModel::Phase> shownPhase_;
    QVBoxLayout* layout_ = nullptr;
    QPushButton* save_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace cuvo::share
