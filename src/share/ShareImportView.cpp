/*
 * Builds and keeps current the content of a fixed-size share-import sheet: a title bar with
 * Cancel, a centred title and Save, a divider, and a content area that follows the phase of a
 * ShareImportModel. The constructor registers an observer on the model and calls showPhase at
 * once. showPhase updates Save, then replaces the content with whatever makeContent builds, unless
 * only the choice of recipes changed. makeContent takes the ordered blocks SheetContent gives for
 * the phase and turns them into a spinner, an empty state or a scrolling preview. Buttons, check
 * boxes and keys act back on the model through cancel, commitChosen and choose.
 */
#include "cuvo/share/ShareImportView.h"

#include "cuvo/document/ImageProcessing.h"
#include "cuvo/share/SheetContent.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <string_view>

// The resource initialiser that Qt generates is a global name: call it from outside any namespace.
static void initShareIcons() {
    // Registers the ShareIcons resource so that the ":/share/..." paths used by symbol and the
    // window icon resolve; the constructor calls it for every view it makes.
    Q_INIT_RESOURCE(ShareIcons);
}

namespace cuvo::share {

namespace {

// Spacings of the sheet, in points (device-independent pixels).
constexpr int loadingSpacing = 12;
constexpr int previewSpacing = 14;
constexpr int headingSpacing = 4;
constexpr int countsSpacing = 16;
// Only the height is fixed: the picture's width follows the layout, and Picture crops to fill
// whatever width it gets.
constexpr int pictureHeight = 180;
// Used for both radii of the clip path in Picture::paintEvent.
constexpr qreal pictureCornerRadius = 14;
constexpr int labelIconSpacing = 6;
constexpr int emptyStateSymbolSize = 48;

// Text styles, in pixels: the sheet's own scale, the same on every desktop.
enum class TextStyle { headline, title, title2, subheadline, footnote, callout, body };

// Keeps the application font's family and replaces only its pixel size and weight. Callout and
// body both give 13 px regular. A style outside the switch returns the application font unchanged.
QFont styledFont(TextStyle style) {
    QFont font = QApplication::font();
    auto set = [&font](int pixels, bool bold) {
        font.setPixelSize(pixels);
        font.setBold(bold);
    };
    switch (style) {
    case TextStyle::headline:
        set(14, true);
        break;
    case TextStyle::title:
        set(20, true);
        break;
    case TextStyle::title2:
        set(19, true);
        break;
    case TextStyle::subheadline:
        set(12, false);
        break;
    case TextStyle::footnote:
        set(11, false);
        break;
    case TextStyle::callout:
        set(13, false);
        break;
    case TextStyle::body:
        set(13, false);
        break;
    }
    return font;
}

// Follows the current palette, so secondary text stays readable in light and dark themes: it is
// the window text colour at 55% opacity.
QColor secondaryColor(const QWidget* widget) {
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

const QColor orange(255, 149, 0);
const QColor red(255, 59, 48);

// Style sheets colour the labels, so a QColor is written out with its alpha as a fraction, e.g.
// opaque orange as rgba(255,149,0,1).
QString colorCss(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// A symbol of the sheet, drawn from its SVG in the given colour.
QPixmap symbol(const QString& name, int size, const QColor& color, qreal scale) {
    // Loads the SVG from the resource path; an unknown name leaves the renderer with nothing to
    // draw.
    QSvgRenderer renderer(QStringLiteral(":/share/icons/%1.svg").arg(name));
    // Sized in device pixels: 16 points at a scale of 2 give a 32 by 32 image, and
    // setDevicePixelRatio below makes it show at 16 points again.
    QImage image(QSize(size, size) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // SourceIn keeps only the coverage the SVG drew and paints it in the one colour, so the
        // symbol's own colours never show.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

// Plain text keeps recipe text from being read as markup. The colour goes through a style sheet
// rather than the palette, and the object name lets the view's parts be found by name.
QLabel* text(const QString& string, TextStyle style, const QColor& color, const char* name) {
    auto* label = new QLabel(string);
    label->setObjectName(name);
    label->setFont(styledFont(style));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(color)));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A symbol followed by its text on one row; a long text wraps beside the symbol.
QWidget* label(const QString& symbolName, const QString& string, TextStyle style,
               const QColor& color, const char* name, bool wraps) {
    // The symbol is as tall as one line of the style's font, and AlignTop keeps it beside the
    // first line when the text wraps.
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(labelIconSpacing);
    auto* icon = new QLabel;
    icon->setObjectName("symbol");
    icon->setProperty("symbol", symbolName);
    const int size = QFontMetrics(styledFont(style)).height();
    icon->setPixmap(symbol(symbolName, size, color, row->devicePixelRatioF()));
    icon->setFixedSize(size, size);
    auto* words = text(string, style, color, "text");
    words->setWordWrap(wraps);
    layout->addWidget(icon, 0, Qt::AlignTop);
    // Wrapping text gets stretch 1 and so the rest of the row to wrap in; non-wrapping text gets 0
    // so the row stays as wide as its content.
    layout->addWidget(words, wraps ? 1 : 0);
    return row;
}

// An indeterminate spinner: twelve spokes, the brightest one going round.
class Spinner : public QWidget {
public:
    // The timer fires every 80 ms and advances the bright spoke by one, so a full turn of 12
    // spokes takes 960 ms; it is a member and stops when the widget is destroyed.
    Spinner() {
        setObjectName("spinner");
        setFixedSize(28, 28);
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % spokes;
            update();
        });
        timer_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        QColor color = palette().color(QPalette::WindowText);
        for (int i = 0; i < spokes; ++i) {
            // Spoke i gets alpha 0.15 + 0.75 × ((i + 12 − step) mod 12) / 11. At step 0 spoke 0 is
            // faintest (0.15) and spoke 11 brightest (0.90); at step 1 spoke 0 becomes the
            // brightest, so the bright spoke moves one place each tick.
            color.setAlphaF(0.15f + 0.75f * ((i + spokes - step_) % spokes) / (spokes - 1.0f));
            painter.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
            // Each spoke runs from 6.5 to 12 points out from the centre, inside the 14-point half
            // width of the 28-point square even with its round cap.
            painter.drawLine(QPointF(0, -6.5), QPointF(0, -12));
            painter.rotate(360.0 / spokes);
        }
    }

private:
    static constexpr int spokes = 12;
    QTimer timer_;
    int step_ = 0;
};

// The preview picture: scaled to fill its area, centred, what overflows cut off, clipped to a
// rounded rectangle.
class Picture : public QWidget {
public:
    explicit Picture(QImage image) : image_(std::move(image)) {
        setObjectName("picture");
        setFixedHeight(pictureHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), pictureCornerRadius, pictureCornerRadius);
        painter.setClipPath(clip);
        // The larger of the two ratios makes the picture cover the area. A 400 by 300 image in a
        // 360 by 180 area gives ratios 0.9 and 0.6, so 0.9: it shows at 360 by 270 with y = −45,
        // cutting 45 points off the top and off the bottom.
        const qreal scale =
            std::max(qreal(width()) / image_.width(), qreal(height()) / image_.height());
        const QSizeF shown(image_.width() * scale, image_.height() * scale);
        const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                            shown);
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

// Returns nothing when there is no data, when decoding fails or when the decoded bitmap is empty,
// so Picture never divides by a zero width or height.
std::optional<QImage> previewImage(const std::optional<std::string>& data, int maxPixelSize) {
    if (!data)
        return std::nullopt;
    auto bitmap = document::ImageProcessing::image(*data, maxPixelSize);
    if (!bitmap || bitmap->isEmpty())
        return std::nullopt;
    // This constructor only borrows the bitmap's buffer, read as tightly packed RGBA rows of width
    // × 4 bytes (1200 bytes for a 300-pixel-wide bitmap).
    QImage image(bitmap->pixels.data(), bitmap->width, bitmap->height, bitmap->width * 4,
                 QImage::Format_RGBA8888);
    return image.copy(); // owns its pixels once the bitmap is gone
}

// The explicit length means the view needs no terminating null.
QString qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The lines of a list (the ingredients, the method), as the text forms of the sheet write them.
QString listText(const std::vector<SheetContent::Block>& blocks, std::size_t& at,
                 std::initializer_list<SheetContent::Role> roles) {
    // Consumes every following block whose role is in roles and joins their texts with line
    // breaks, a bullet before each ingredient. The caller passes an index whose block has one of
    // these roles, so at least one line is taken. For [ingredient a, ingredient b, step x] from 0,
    // it returns "• a\n• b" and leaves at on 1, the last ingredient.
    std::string text;
    for (; at < blocks.size() &&
           std::find(roles.begin(), roles.end(), blocks[at].role) != roles.end();
         ++at) {
        if (!text.empty())
            text += "\n";
        text += (blocks[at].role == SheetContent::Role::ingredient ? "• " : "") + blocks[at].text;
    }
    --at; // the caller's loop steps past the last line
    return qstring(text);
}

} // namespace

ShareImportView::ShareImportView(ShareImportModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    initShareIcons();
    setObjectName("shareImportView");
    setWindowIcon(QIcon::fromTheme(QStringLiteral("cuvo-share"),
                                   QIcon(QStringLiteral(":/share/cuvo-share.svg"))));
    // Holds the keyboard focus when no button should have it: outside the ready phase, Space and
    // Return then press nothing by accident.
    setFocusPolicy(Qt::ClickFocus);

    // No margins or spacing: the title bar, the divider and the content touch, and the content
    // fills the rest of the window.
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    // Title bar: "Cancel", the title centred between two flexible spaces, and "Save".
    auto* titleBar = new QWidget;
    titleBar->setObjectName("titleBar");
    auto* bar = new QHBoxLayout(titleBar);
    // The transparent border keeps the button's size when the focus ring colours it.
    const QString plainButton = QStringLiteral(
        "QPushButton { border: 1px solid transparent; border-radius: 4px; background: transparent;"
        " padding: 2px 4px; color: palette(highlight); }"
        " QPushButton:focus { border-color: palette(highlight); }"
        " QPushButton:pressed { color: palette(dark); }");
    auto* cancel = new QPushButton(qstring(SheetContent::cancelLabel));
    cancel->setObjectName("cancelButton");
    cancel->setFlat(true);
    cancel->setStyleSheet(plainButton);
    cancel->setFont(styledFont(TextStyle::body));
    cancel->setCursor(Qt::PointingHandCursor);
    // Return presses the button that shows the focus ring, as in a dialog.
    cancel->setAutoDefault(true);
    // Cancel only tells the model; ending the request or closing the window follows from the
    // model.
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancel(); });

    auto* title = text(qstring(SheetContent::sheetTitle), TextStyle::headline,
                       palette().color(QPalette::WindowText), "titleLabel");

    save_ = new QPushButton(qstring(SheetContent::saveLabel));
    save_->setObjectName("saveButton");
    save_->setFlat(true);
    save_->setStyleSheet(plainButton);
    QFont bold = styledFont(TextStyle::body);
    bold.setBold(true);
    save_->setFont(bold);
    save_->setCursor(Qt::PointingHandCursor);
    // Outside a dialog, being the default only changes how Save is drawn; Return that reaches the
    // view is routed to Save by keyPressEvent.
    save_->setDefault(true);
    // Invisible outside the ready phase, but still taking its width so the title stays put.
    QSizePolicy policy = save_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    save_->setSizePolicy(policy);
    // Save commits the recipes the model holds as chosen; the check boxes of the preview change
    // that choice through model_.choose.
    connect(save_, &QPushButton::clicked, this, [this] { model_.commitChosen(); });

    bar->addWidget(cancel);
    bar->addStretch(1);
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addWidget(save_);
    layout_->addWidget(titleBar);

    auto* divider = new QFrame;
    divider->setObjectName("divider");
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    // A plain HLine is drawn in the foreground colour, so the style sheet's colour, the palette's
    // Mid, becomes the line's colour.
    divider->setStyleSheet(
        QStringLiteral("color: %1;").arg(colorCss(palette().color(QPalette::Mid))));
    layout_->addWidget(divider);

    // The observer runs on any change of the model; showPhase ignores changes that leave the phase
    // as it is. The call after it fills the content before the first change arrives.
    observer_ = model_.observe([this] { showPhase(); });
    showPhase();
}

ShareImportView::~ShareImportView() {
    // Without this the model would call showPhase on a view that no longer exists.
    model_.removeObserver(observer_);
}

void ShareImportView::showPhase() {
    const auto& phase = model_.phase();
    if (shownPhase_ && *shownPhase_ == phase)
        return; // another property changed; the content follows the phase only
    // Worked out before shownPhase_ is overwritten, since it compares the phase shown so far with
    // the new one.
    const bool sameDrafts = shownPhase_ && SheetContent::showsSameDrafts(*shownPhase_, phase);
    shownPhase_ = phase;

    // Save is visible in every Ready phase but enabled only when SheetContent::isSaveable allows
    // it; in all other phases it is hidden yet keeps its width.
    const bool ready = SheetContent::isSaveable(phase);
    const bool shown = std::holds_alternative<ShareImportModel::Ready>(phase);
    save_->setVisible(shown);
    save_->setEnabled(ready);
    // A recipe chosen or left out: its box shows it already, and the preview keeps its place.
    if (sameDrafts)
        return;
    // Hiding a focused Save would pass the focus on to Cancel.
    if (ready)
        save_->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);

    // The new content is built before the old goes, so the layout swaps one for the other in
    // place.
    QWidget* content = makeContent(phase);
    content->setObjectName("phaseContent");
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (content_) {
        // The layout hands back the old content's item, which is ours to delete.
        delete layout_->replaceWidget(content_, content);
        content_->hide();
        // Clearing the name means a lookup for "phaseContent" finds only the new content while the
        // old one waits to be deleted.
        content_->setObjectName(QString());
        content_->deleteLater(); // a button of the old content may be what called us
    } else {
        // The first content goes under the divider with stretch 1, taking all the height left;
        // later calls replace it in that same slot.
        layout_->addWidget(content, 1);
    }
    content_ = content;
}

void ShareImportView::keyPressEvent(QKeyEvent* event) {
    // Keys a focused child left alone: Return and Enter press the default Save while it can be
    // pressed, Escape cancels in every phase.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() emits clicked, so Return takes the same path to model_.commitChosen as a mouse
        // press. Return is consumed even while Save cannot be pressed.
        if (save_->isVisible() && save_->isEnabled())
            save_->click();
        return;
    case Qt::Key_Escape:
        model_.cancel();
        return;
    default:
        // Every other key goes to QWidget, which passes it on to the parent.
        QWidget::keyPressEvent(event);
    }
}

// Needs at least one block, as it reads front(). A failure title may be followed by a message
// block, shown as the description. Any other first role means a preview, built with std::get on
// Ready, so SheetContent has to produce such roles only for the Ready phase.
QWidget* ShareImportView::makeContent(const ShareImportModel::Phase& phase) {
    const std::vector<SheetContent::Block> blocks = SheetContent::of(phase);
    const SheetContent::Block& first = blocks.front();
    switch (first.role) {
    case SheetContent::Role::waiting:
        return makeWaiting(qstring(first.text));
    case SheetContent::Role::failureTitle:
        return makeEmptyState("exclamationmark.triangle", qstring(first.text),
                              blocks.size() > 1 ? std::optional(qstring(blocks[1].text))
                                                : std::nullopt);
    case SheetContent::Role::savedTitle:
        return makeEmptyState("checkmark.circle.fill", qstring(first.text), std::nullopt);
    default:
        break;
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Horizontal scrolling is off and the widget is resizable, so the preview always has the
    // viewport's width and its long labels wrap instead of widening it.
    scroll->setWidgetResizable(true);
    scroll->setWidget(makePreview(blocks, std::get<ShareImportModel::Ready>(phase)));
    return scroll;
}

// The two stretches hold the spinner and its message together in the vertical middle.
QWidget* ShareImportView::makeWaiting(const QString& message) {
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setSpacing(loadingSpacing);
    column->addStretch(1);
    column->addWidget(new Spinner, 0, Qt::AlignHCenter);
    column->addWidget(text(message, TextStyle::body, secondaryColor(this), "loadingText"), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
    return widget;
}

// Builds one column in the order of the blocks. The first title or byline creates the heading
// group at that point and the first count creates the counts row; later blocks of those roles join
// them until a recipe choice resets both, so each recipe of several gets its own groups.
QWidget* ShareImportView::makePreview(const std::vector<SheetContent::Block>& blocks,
                                      const ShareImportModel::Ready& ready) {
    using Role = SheetContent::Role;
    auto* preview = new QWidget;
    preview->setObjectName("preview");
    auto* column = new QVBoxLayout(preview);
    column->setSpacing(previewSpacing);
    const QColor secondary = secondaryColor(this);
    const QColor primary = palette().color(QPalette::WindowText);
    QVBoxLayout* headingColumn = nullptr;
    QHBoxLayout* countsRow = nullptr;
    auto wrapped = [](QLabel* label) {
        label->setWordWrap(true);
        return label;
    };

    // i is also advanced by listText, which consumes a whole run of list lines at once.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const SheetContent::Block& block = blocks[i];
        const QString words = qstring(block.text);
        switch (block.role) {
        case Role::handoffError:
            column->addWidget(label("exclamationmark.triangle", words, TextStyle::footnote, red,
                                    "handoffError", true));
            break;
        case Role::photo:
            // Decoded at a capped size each time the preview is built; the full picture never is.
            if (auto image = previewImage(ready.recipe(block.recipe).imageData, previewPixelSize))
                column->addWidget(new Picture(std::move(*image)));
            break;
        case Role::title:
        case Role::byline: {
            if (!headingColumn) {
                auto* heading = new QWidget;
                heading->setObjectName("heading");
                headingColumn = new QVBoxLayout(heading);
                headingColumn->setContentsMargins(0, 0, 0, 0);
                headingColumn->setSpacing(headingSpacing);
                column->addWidget(heading);
            }
            const bool isTitle = block.role == Role::title;
            headingColumn->addWidget(
                wrapped(text(words, isTitle ? TextStyle::title2 : TextStyle::body,
                             isTitle ? primary : secondary, isTitle ? "draftTitle" : "byline")));
            break;
        }
        case Role::ingredientCount:
        case Role::stepCount: {
            if (!countsRow) {
                auto* counts = new QWidget;
                counts->setObjectName("counts");
                countsRow = new QHBoxLayout(counts);
                countsRow->setContentsMargins(0, 0, 0, 0);
                countsRow->setSpacing(countsSpacing);
                countsRow->addStretch(1);
                column->addWidget(counts);
            }
            const bool ingredients = block.role == Role::ingredientCount;
            // Before the stretch that keeps the counts together on the left.
            countsRow->insertWidget(countsRow->count() - 1,
                                    label(ingredients ? "carrot" : "list.number", words,
                                          TextStyle::subheadline, secondary,
                                          ingredients ? "ingredientCount" : "stepCount", false));
            break;
        }
        case Role::fileNotice:
            column->addWidget(label("doc.text.viewfinder", words, TextStyle::footnote, secondary,
                                    "notice", true));
            break;
        case Role::incompleteNotice:
            column->addWidget(
                label("info.circle", words, TextStyle::footnote, orange, "notice", true));
            break;
        case Role::readingNotice:
            column->addWidget(
                label("info.circle", words, TextStyle::footnote, orange, "readingNotice", true));
            break;
        case Role::amountNotice:
            column->addWidget(
                label("info.circle", words, TextStyle::footnote, orange, "amountNotice", true));
            break;
        case Role::summary:
            column->addWidget(wrapped(text(words, TextStyle::callout, primary, "summary")));
            break;
        case Role::recipeCount:
            column->addWidget(text(words, TextStyle::headline, secondary, "recipeCount"));
            break;
        case Role::recipeChoice: {
            // The title of a recipe of several, to tick for Save; its counts row comes anew.
            auto* choice = new QCheckBox(words);
            choice->setObjectName("recipeChoice");
            choice->setFont(styledFont(TextStyle::title2));
            // Checked before the connection is made, so setting the starting state does not call
            // model_.choose.
            choice->setChecked(block.chosen);
            // Copied so the lambda captures the index by value and not a reference into the
            // blocks, which go away after this call.
            const std::size_t recipe = block.recipe;
            connect(choice, &QCheckBox::toggled, this,
                    [this, recipe](bool checked) { model_.choose(recipe, checked); });
            column->addWidget(choice);
            countsRow = nullptr;
            headingColumn = nullptr;
            break;
        }
        case Role::sectionHeading:
            column->addWidget(text(words, TextStyle::headline, primary, "sectionHeading"));
            break;
        case Role::ingredient:
            // All consecutive ingredients become one wrapped label, and i moves on to the last of
            // them.
            column->addWidget(wrapped(text(listText(blocks, i, {Role::ingredient}), TextStyle::body,
                                           primary, "ingredients")));
            break;
        case Role::stepTitle:
        case Role::step:
            // Step titles and steps share one run, so a method with titled steps becomes a single
            // label.
            column->addWidget(wrapped(text(listText(blocks, i, {Role::stepTitle, Role::step}),
                                           TextStyle::body, primary, "steps")));
            break;
        case Role::waiting:
        case Role::failureTitle:
        case Role::failureMessage:
        case Role::savedTitle:
            break; // not blocks of a preview
        }
    }
    // Pushes the preview to the top when it is shorter than the scroll area.
    column->addStretch(1);
    return preview;
}

QWidget* ShareImportView::makeEmptyState(const QString& symbolName, const QString& title,
                                         const std::optional<QString>& description) {
    auto* widget = new QWidget;
    widget->setObjectName("emptyState");
    auto* column = new QVBoxLayout(widget);
    // Side margins of 24 keep a wrapped description off the window's edges, while the stretches
    // above and below centre the whole group vertically.
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(8);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setObjectName("emptyStateSymbol");
    icon->setProperty("symbol", symbolName);
    icon->setPixmap(
        symbol(symbolName, emptyStateSymbolSize, secondaryColor(this), devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto* heading =
        text(title, TextStyle::title, palette().color(QPalette::WindowText), "emptyStateTitle");
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    // Only failures pass a description; a saved state shows the symbol and title alone.
    if (description) {
        auto* words =
            text(*description, TextStyle::body, secondaryColor(this), "emptyStateDescription");
        words->setAlignment(Qt::AlignHCenter);
        words->setWordWrap(true);
        column->addWidget(words);
    }
    column->addStretch(1);
    return widget;
}

} // namespace cuvo::share
