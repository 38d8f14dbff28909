// The sheet under the offscreen platform: what each phase shows, in which order, and what the
// buttons and keys do. Each phase is also grabbed as an image (share-sheet-*.png in the build
// tree).

#include "cuvo/share/ShareImportView.h"

#include "ShareTestSupport.h"
#include "cuvo/share/MainThread.h"
#include "cuvo/share/ShareImportModel.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace cuvo;

using share_testing::application;

namespace {

// A photo-like picture: a gradient with a dark disc, wider than the picture area.
std::string photo(int width, int height) {
    // Each pixel takes 4 bytes, and every channel value fits in a byte: for a 1600 by 900 picture
    // the first channel runs from 200 up to 200 + 55 * 1599 / 1600 = 254, and the second from 120
    // up to 219.
    platform::Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    // The cast to size_t comes before the multiplications, so the product is computed in size_t.
    bitmap.pixels.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = &bitmap.pixels[bitmap.offset(x, y)];
            const int dx = x - width / 2, dy = y - height / 2;
            // The disc is centred, with radius height / 3: at 1600 by 900, a pixel is inside when
            // its squared distance from (800, 450) is under 300 * 300.
            const bool disc = dx * dx + dy * dy < (height / 3) * (height / 3);
            p[0] = disc ? 120 : std::uint8_t(200 + 55 * x / width);
            p[1] = disc ? 40 : std::uint8_t(120 + 100 * y / height);
            p[2] = disc ? 20 : 60;
            p[3] = 255;
        }
    // Encoded as JPEG, the form imageData holds in these tests.
    return testing_support::jpegFile(bitmap);
}

// A complete web draft: every field the preview shows, a source address and two untitled steps.
// Tests change one field of it to reach the other cases.
model::RecipeDraft webDraft() {
    model::RecipeDraft draft;
    draft.title = "Lemon Tart";
    draft.publisher = "The Daily Kitchen";
    draft.author = "Ana Ruiz";
    draft.summary = "A sharp, silky lemon curd in a crisp shortbread shell.";
    draft.sourceURL = platform::Url::parse("https://example.com/lemon-tart");
    draft.ingredients = {"3 lemons", "150 g sugar", "3 eggs"};
    draft.steps = {model::RecipeStep(std::nullopt, {"Bake the shell."}),
                   model::RecipeStep(std::nullopt, {"Fill and chill."})};
    return draft;
}

// One sheet under test. Members are made in declaration order, so the model gets an existing main
// thread. They are destroyed in reverse, so the view goes before the model it shows.
struct Sheet {
    share::QtMainThread mainThread;
    share::ShareImportModel model{mainThread};
    std::unique_ptr<share::ShareImportView> view;

    // The application must exist before any widget is made.
    Sheet() {
        application();
        view = std::make_unique<share::ShareImportView>(model);
        // Fixed at the view's own size constants, which the first test expects to be 420 by 480.
        view->setFixedSize(share::ShareImportView::width, share::ShareImportView::height);
        view->show();
        settle();
    }
    // Sets the phase straight on the model, without any loading, then lets the view rebuild.
    void show(share::ShareImportModel::Phase phase) {
        model.setPhase(std::move(phase));
        settle();
    }
    // Several rounds of event processing, because handling one event can post more, such as layout
    // requests after a rebuild.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Looks only inside the phase content, so bar widgets such as the buttons are not found here;
    // null when there is no content.
    template <typename T = QWidget> T* find(const char* name) const {
        auto* content = view->findChild<QWidget*>("phaseContent");
        return content ? content->findChild<T*>(name) : nullptr;
    }
    // A label's own text, or for a composite widget the text of its child label named text. The
    // result is an empty string when neither exists, so a missing widget compares as empty.
    QString textOf(const char* name) const {
        auto* widget = find(name);
        if (!widget)
            return {};
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        auto* text = widget->findChild<QLabel*>("text");
        return text ? text->text() : QString();
    }
    // Searches the whole view, bar included.
    QPushButton* button(const char* name) const { return view->findChild<QPushButton*>(name); }
    // Makes the sheet the active window, so that it has the keyboard focus and draws it.
    bool activate() {
        view->activateWindow();
        // False when the window does not become active in time; the key and focus tests assert on
        // it.
        return QTest::qWaitForWindowActive(view.get());
    }
    // A key pressed and released where the window sends it: to the focused widget, which leaves
    // what it does not handle to the sheet.
    void press(Qt::Key key) {
        // With no focused widget, the key goes to the sheet itself.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : view.get(), key);
        settle();
    }
    QLabel* title() const { return view->findChild<QLabel*>("titleLabel"); }
    // The preview's visible children, top to bottom.
    std::vector<std::string> previewOrder() const {
        std::vector<std::string> names;
        auto* preview = find("preview");
        if (!preview)
            return names;
        // Only layout items that hold widgets are listed, and spacers and nested layouts are
        // skipped. A name that appears twice, such as sectionHeading, is listed twice.
        for (int i = 0; i < preview->layout()->count(); ++i)
            if (auto* widget = preview->layout()->itemAt(i)->widget())
                names.push_back(widget->objectName().toStdString());
        return names;
    }
    // Saved into the build tree for looking at by eye; no test reads the file back.
    void grab(const std::string& name) {
        auto path = testing_support::binaryDir() / ("share-sheet-" + name + ".png");
        view->grab().save(QString::fromStdString(path.string()));
    }
};

} // namespace

TEST(ShareImportView, LoadingShowsSpinnerAndKeepsTheTitleWhereSaveWouldBe) {
    Sheet sheet;
    EXPECT_EQ(sheet.view->size(), QSize(420, 480));
    ASSERT_NE(sheet.button("cancelButton"), nullptr);
    EXPECT_EQ(sheet.button("cancelButton")->text(), "Cancel");
    EXPECT_TRUE(sheet.button("cancelButton")->isVisible());
    EXPECT_EQ(sheet.title()->text(), "Add to Cuvo");
    auto* save = sheet.button("saveButton");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), "Save");
    // In the loading phase, Save exists but is hidden.
    EXPECT_FALSE(save->isVisible());
    EXPECT_NE(sheet.find("spinner"), nullptr);
    EXPECT_EQ(sheet.textOf("loadingText"), "Finding the recipe…");
    EXPECT_NE(sheet.view->findChild<QWidget*>("divider"), nullptr);
    // Taken while Save is hidden, for the comparison after the phase changes.
    const QRect loadingTitle = sheet.title()->geometry();
    sheet.grab("loading");

    sheet.show(share::ShareImportModel::Ready{webDraft()});
    EXPECT_TRUE(save->isVisible());
    EXPECT_EQ(sheet.title()->geometry(), loadingTitle) << "the invisible Save keeps its width";
    // A positive width shows that Save is laid out, not just flagged visible.
    EXPECT_GT(save->width(), 0);
}

TEST(ShareImportView, ReadyPreviewShowsPictureHeadingCountsSummaryAndTheLinesInOrder) {
    Sheet sheet;
    auto draft = webDraft();
    // 1600 by 900 is wider than the picture area, so the picture is scaled: its height is fixed at
    // 180 and it spans more than 300 pixels across.
    draft.imageData = photo(1600, 900);
    sheet.show(share::ShareImportModel::Ready{draft});
    // In Ready, the phase content is a scroll area inside the fixed-size sheet.
    EXPECT_NE(qobject_cast<QScrollArea*>(sheet.view->findChild<QWidget*>("phaseContent")), nullptr);
    // Picture first, then heading and counts, then each list under its own section heading.
    EXPECT_EQ(sheet.previewOrder(),
              (std::vector<std::string>{"picture", "heading", "counts", "summary", "sectionHeading",
                                        "ingredients", "sectionHeading", "steps"}));
    auto* picture = sheet.find("picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->height(), 180);
    EXPECT_GT(picture->width(), 300);
    EXPECT_EQ(sheet.textOf("draftTitle"), "Lemon Tart");
    EXPECT_EQ(sheet.textOf("byline"), "The Daily Kitchen • Ana Ruiz");
    EXPECT_EQ(sheet.textOf("ingredientCount"), "3 ingredients");
    EXPECT_EQ(sheet.textOf("stepCount"), "2 steps");
    EXPECT_EQ(sheet.textOf("summary"), "A sharp, silky lemon curd in a crisp shortbread shell.");
    // Each ingredient gets a bullet and each step a number starting at 1, one per line.
    EXPECT_EQ(sheet.textOf("ingredients"), "• 3 lemons\n• 150 g sugar\n• 3 eggs");
    EXPECT_EQ(sheet.textOf("steps"), "1. Bake the shell.\n2. Fill and chill.");
    // Layout spacings in pixels: 16 between the two counts, 14 between preview blocks, 4 inside
    // the heading.
    EXPECT_EQ(sheet.find("counts")->layout()->spacing(), 16);
    EXPECT_EQ(sheet.find("preview")->layout()->spacing(), 14);
    EXPECT_EQ(sheet.find("heading")->layout()->spacing(), 4);
    sheet.grab("ready-web");

    // The rounded corners: the picture's corner pixel is the background, its middle the photo.
    QImage shot = sheet.view->grab().toImage();
    // The picture's top left in view coordinates, so that offsets from it index the grabbed image.
    const QPoint topLeft = picture->mapTo(sheet.view.get(), QPoint(0, 0));
    // One pixel in from the corner lies inside the rounding and 20 in lies on the photo, while 3
    // to the left lies outside the picture, on the background.
    const QColor corner = shot.pixelColor(topLeft + QPoint(1, 1));
    const QColor inside = shot.pixelColor(topLeft + QPoint(20, 20));
    EXPECT_NE(corner, inside);
    EXPECT_EQ(corner, shot.pixelColor(topLeft + QPoint(-3, 1)))
        << "the corner shows what is behind";
}

// Each case changes the complete draft in one way; nullopt means the widget must not exist at all.
TEST(ShareImportView, BylineAndNoticeRules) {
    struct Case {
        const char* name;
        std::function<void(model::RecipeDraft&)> change;
        std::optional<QString> byline;
        std::optional<QString> notice;
        std::optional<QString> noticeSymbol;
    };
    const QString fileNotice = "Read from your file. You can check it in Cuvo before saving.";
    const QString pageNotice =
        "This page doesn’t include a complete recipe. You can fill in the rest in Cuvo.";
    // With an author but no publisher, no byline is shown, whereas a publisher alone is shown
    // without the separator. A draft without a source address counts as a file's and gets the file
    // notice, which replaces the page notice even when the file draft is also incomplete.
    std::vector<Case> cases = {
        {"complete web draft", [](model::RecipeDraft&) {}, "The Daily Kitchen • Ana Ruiz",
         std::nullopt, std::nullopt},
        {"author without publisher", [](model::RecipeDraft& d) { d.publisher.clear(); },
         std::nullopt, std::nullopt, std::nullopt},
        {"publisher without author", [](model::RecipeDraft& d) { d.author.clear(); },
         "The Daily Kitchen", std::nullopt, std::nullopt},
        {"incomplete web draft", [](model::RecipeDraft& d) { d.steps.clear(); },
         "The Daily Kitchen • Ana Ruiz", pageNotice, "info.circle"},
        {"file draft", [](model::RecipeDraft& d) { d.sourceURL.reset(); },
         "The Daily Kitchen • Ana Ruiz", fileNotice, "doc.text.viewfinder"},
        {"incomplete file draft shows only the file notice",
         [](model::RecipeDraft& d) {
             d.sourceURL.reset();
             d.ingredients.clear();
         },
         "The Daily Kitchen • Ana Ruiz", fileNotice, "doc.text.viewfinder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet;
        auto draft = webDraft();
        c.change(draft);
        sheet.show(share::ShareImportModel::Ready{draft});
        auto* byline = sheet.find<QLabel>("byline");
        // Comparing optionals checks both that the label exists exactly when expected and what it
        // says.
        EXPECT_EQ(byline ? std::optional(byline->text()) : std::nullopt, c.byline);
        auto* notice = sheet.find("notice");
        EXPECT_EQ(notice ? std::optional(sheet.textOf("notice")) : std::nullopt, c.notice);
        // The symbol is read only when a notice is shown, which is why every case with a notice
        // also sets noticeSymbol.
        if (notice) {
            EXPECT_EQ(notice->findChild<QLabel*>("symbol")->property("symbol").toString(),
                      *c.noticeSymbol);
        }
        // Only two cases are grabbed, picked by name.
        if (std::string(c.name) == "incomplete web draft")
            sheet.grab("ready-incomplete");
        if (std::string(c.name) == "incomplete file draft shows only the file notice")
            sheet.grab("ready-file");
    }
}

// The third member of Ready says how the draft was read. It is shown right below the file notice
// and above the summary.
TEST(ShareImportView, HowTheDraftWasReadIsNotedBelowTheFileNotice) {
    Sheet sheet;
    auto draft = webDraft();
    draft.sourceURL.reset();
    const std::string notice = "The language model couldn’t be used (Couldn’t connect to the "
                               "server), so the recipe was read by the rules alone.";
    sheet.show(share::ShareImportModel::Ready{draft, std::nullopt, notice});
    EXPECT_EQ(
        sheet.previewOrder(),
        (std::vector<std::string>{"heading", "counts", "notice", "readingNotice", "summary",
                                  "sectionHeading", "ingredients", "sectionHeading", "steps"}));
    EXPECT_EQ(sheet.textOf("readingNotice").toStdString(), notice);
    auto* words = sheet.find("readingNotice")->findChild<QLabel*>("text");
    // It wraps, since the note can be longer than one line of the sheet.
    EXPECT_TRUE(words->wordWrap());
    EXPECT_EQ(words->font().pixelSize(), 11) << "a footnote";
    sheet.grab("ready-reading-notice");

    // A Ready without the note removes the widget rather than leaving it empty.
    sheet.show(share::ShareImportModel::Ready{draft});
    EXPECT_EQ(sheet.find("readingNotice"), nullptr);
}

// A bare draft: a picture that does not decode, no source address and no steps.
TEST(ShareImportView, CountsReadAsWrittenAndUndecodablePictureTakesNoSpace) {
    Sheet sheet;
    model::RecipeDraft draft;
    draft.title = "Toast";
    draft.ingredients = {"bread"};
    draft.imageData = "not an image at all";
    sheet.show(share::ShareImportModel::Ready{draft});
    // The counts are not made singular: one ingredient reads as 1 ingredients, and zero steps as 0
    // steps.
    EXPECT_EQ(sheet.textOf("ingredientCount"), "1 ingredients");
    EXPECT_EQ(sheet.textOf("stepCount"), "0 steps");
    // Bytes that do not decode give no picture widget at all, so the preview starts with the
    // heading.
    EXPECT_EQ(sheet.find("picture"), nullptr);
    // No source address brings the file notice, and with no steps there is no second section
    // heading.
    EXPECT_EQ(sheet.previewOrder(), (std::vector<std::string>{"heading", "counts", "notice",
                                                              "sectionHeading", "ingredients"}));
}

// Failed and Saved share the empty-state widgets: Failed uses the message as its description, and
// Saved has none.
TEST(ShareImportView, FailedAndSavedShowTheirEmptyStates) {
    Sheet sheet;
    const std::string message = "The server answered with HTTP status 404 (not found).";
    sheet.show(share::ShareImportModel::Failed{message});
    EXPECT_EQ(sheet.textOf("emptyStateTitle"), "Couldn’t Import");
    EXPECT_EQ(sheet.textOf("emptyStateDescription").toStdString(), message);
    EXPECT_EQ(sheet.find("emptyStateSymbol")->property("symbol").toString(),
              "exclamationmark.triangle");
    // Neither end state offers Save.
    EXPECT_FALSE(sheet.button("saveButton")->isVisible());
    sheet.grab("failed");

    sheet.show(share::ShareImportModel::Saved{});
    EXPECT_EQ(sheet.textOf("emptyStateTitle"), "Saved to Cuvo");
    EXPECT_EQ(sheet.find("emptyStateDescription"), nullptr);
    EXPECT_EQ(sheet.find("emptyStateSymbol")->property("symbol").toString(),
              "checkmark.circle.fill");
    EXPECT_FALSE(sheet.button("saveButton")->isVisible());
    sheet.grab("saved");
}

// Saving reuses the loading spinner with its own words.
TEST(ShareImportView, SavingWaitsWithASpinnerAndAFailedSaveShowsTheReasonAboveTheDraft) {
    Sheet sheet;
    sheet.show(share::ShareImportModel::Saving{webDraft()});
    EXPECT_NE(sheet.find("spinner"), nullptr);
    EXPECT_EQ(sheet.textOf("loadingText"), "Saving to Cuvo…");
    EXPECT_FALSE(sheet.button("saveButton")->isVisible()) << "one Save at a time";

    const std::string reason = "Couldn’t save the recipe: the folder /r is read-only.";
    // The second member of Ready is the reason the last handoff failed. It sits above the draft's
    // title, and Save is offered again.
    sheet.show(share::ShareImportModel::Ready{webDraft(), reason});
    EXPECT_TRUE(sheet.button("saveButton")->isVisible()) << "Save can be pressed again";
    EXPECT_EQ(sheet.textOf("draftTitle"), "Lemon Tart");
    auto* error = sheet.find("handoffError");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->findChild<QLabel*>("text")->text().toStdString(), reason);
    EXPECT_LT(error->mapTo(sheet.view.get(), QPoint()).y(),
              sheet.find("draftTitle")->mapTo(sheet.view.get(), QPoint()).y())
        << "the reason comes first";
    sheet.grab("save-failed");

    // A plain Ready drops the reason.
    sheet.show(share::ShareImportModel::Ready{webDraft()});
    EXPECT_EQ(sheet.find("handoffError"), nullptr);
}

// The save callback records the title and returns a handoff built from an empty callable. The
// model then reaches Saved on its own through the event loop.
TEST(ShareImportView, ButtonsCallTheModel) {
    // Declared before the sheet: the model's destructor still calls a pending finish.
    int finishes = 0;
    std::vector<std::string> saved;
    Sheet sheet;
    sheet.model.setFinish([&] { ++finishes; });
    sheet.model.setSave([&](const model::RecipeDraft& draft) -> share::ShareImportModel::Handoff {
        saved.push_back(draft.title);
        return {[] {}};
    });

    // "Save" does nothing while it is invisible; "Cancel" works in every phase.
    sheet.button("saveButton")->click();
    EXPECT_TRUE(saved.empty());
    sheet.button("cancelButton")->click();
    // Cancel in the loading phase finishes once.
    EXPECT_EQ(finishes, 1);

    sheet.show(share::ShareImportModel::Ready{webDraft()});
    sheet.button("saveButton")->click();
    // settle lets the click's effects run before the check.
    sheet.settle();
    EXPECT_EQ(saved, std::vector<std::string>{"Lemon Tart"});
    // Saved comes only after the handoff ends, so the loop runs until it does, for at most 5
    // seconds.
    ASSERT_TRUE(share_testing::runUntil(
        [&] { return std::holds_alternative<share::ShareImportModel::Saved>(sheet.model.phase()); },
        std::chrono::seconds(5)));
    sheet.settle();
    EXPECT_EQ(sheet.textOf("emptyStateTitle"), "Saved to Cuvo");

    sheet.show(share::ShareImportModel::Failed{"x"});
    sheet.button("cancelButton")->click();
    // Cancel in Failed finishes again, making two in all.
    EXPECT_EQ(finishes, 2);
}

// Three keys in four phases make 12 runs, each on a fresh sheet with fresh counters, so one run's
// finish or save cannot leak into the next.
TEST(ShareImportView, ReturnSavesOnlyWhenReadyAndEscapeCancelsInEveryPhase) {
    using Model = share::ShareImportModel;
    struct Case {
        const char* name;
        Model::Phase phase;
        bool returnSaves;
    };
    const std::vector<Case> cases = {
        {"loading", Model::Loading{}, false},
        {"ready", Model::Ready{webDraft()}, true},
        {"failed", Model::Failed{"x"}, false},
        {"saving", Model::Saving{webDraft()}, false},
    };
    for (const auto& c : cases) {
        for (auto [key, keyName] :
             {std::pair{Qt::Key_Return, "Return"}, std::pair{Qt::Key_Enter, "Enter"},
              std::pair{Qt::Key_Escape, "Escape"}}) {
            SCOPED_TRACE(std::string(c.name) + " " + keyName);
            int finishes = 0;
            std::vector<std::string> saved;
            Sheet sheet;
            // Keys go to the focused widget, which only an active window has.
            ASSERT_TRUE(sheet.activate());
            sheet.model.setFinish([&] { ++finishes; });
            sheet.model.setSave([&](const model::RecipeDraft& draft) -> Model::Handoff {
                saved.push_back(draft.title);
                return {[] {}};
            });
            sheet.show(c.phase);
            sheet.press(key);
            const bool escape = key == Qt::Key_Escape;
            // Escape finishes once in every phase; Return and Enter never finish.
            EXPECT_EQ(finishes, escape ? 1 : 0);
            // Example: in Ready, Return saves once; in Saving it saves nothing, since Save is
            // hidden there.
            EXPECT_EQ(saved.size(), !escape && c.returnSaves ? 1u : 0u);
            if (!saved.empty()) {
                // The handoff ends on its own thread; the sheet goes before the model's finish.
                EXPECT_TRUE(share_testing::runUntil(
                    [&] { return std::holds_alternative<Model::Saved>(sheet.model.phase()); },
                    std::chrono::seconds(5)));
            }
        }
    }
}

// In the loading phase, focus rests on neither button.
TEST(ShareImportView, FocusStartsOnSaveOrNoButtonAndShowsItsRing) {
    Sheet sheet;
    ASSERT_TRUE(sheet.activate());
    auto* cancel = sheet.button("cancelButton");
    auto* save = sheet.button("saveButton");
    EXPECT_NE(QApplication::focusWidget(), cancel) << "Space would cancel unseen";
    EXPECT_NE(QApplication::focusWidget(), save);

    sheet.show(share::ShareImportModel::Ready{webDraft()});
    // Ready moves focus to Save and makes it the default button.
    EXPECT_EQ(QApplication::focusWidget(), save);
    EXPECT_TRUE(save->isDefault());
    // Save's look with the ring, kept to compare after focus leaves it.
    const QImage focused = save->grab().toImage();
    sheet.grab("ready-focus-save");

    // Tab reaches Cancel, whose ring moves with it; Return then presses Cancel, as in a dialog.
    int finishes = 0;
    std::vector<std::string> saved;
    sheet.model.setFinish([&] { ++finishes; });
    sheet.model.setSave([&](const model::RecipeDraft& draft) -> share::ShareImportModel::Handoff {
        saved.push_back(draft.title);
        return {[] {}};
    });
    // TabFocusReason moves focus as Tab would, without sending the key.
    cancel->setFocus(Qt::TabFocusReason);
    sheet.settle();
    EXPECT_EQ(QApplication::focusWidget(), cancel);
    EXPECT_NE(save->grab().toImage(), focused) << "the ring leaves Save";
    sheet.grab("ready-focus-cancel");
    // With Cancel focused, Return presses Cancel rather than the default Save.
    sheet.press(Qt::Key_Return);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(saved.empty());

    // Save hidden again: the focus goes to no button.
    sheet.show(share::ShareImportModel::Failed{"x"});
    // Failed hides Save again, and focus goes to neither button.
    EXPECT_NE(QApplication::focusWidget(), cancel);
    EXPECT_NE(QApplication::focusWidget(), save);
}

// The window icon must be set and must render at 32 by 32.
TEST(ShareImportView, WindowCarriesTheProjectIcon) {
    Sheet sheet;
    const QIcon icon = sheet.view->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(32, 32).toImage();
    ASSERT_FALSE(image.isNull());
    // The icon's orange tile, not a generic picture.
    const QColor middleOfEdge = image.pixelColor(2, 16);
    // The sampled pixel is two in from the left edge, halfway down.
    EXPECT_GT(middleOfEdge.red(), 200);
    EXPECT_LT(middleOfEdge.blue(), 90);
}
