// The three forms of the sheet (the window, the terminal and the printed preview) show the same
// content for every phase: the blocks of SheetContent, in the same order, with the same words.

#include "ShareTestSupport.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/share/MainThread.h"
#include "cuvo/share/ShareImportModel.h"
#include "cuvo/share/ShareImportView.h"
#include "cuvo/share/SheetContent.h"
#include "cuvo/share/SheetTextView.h"
#include "support/ImageFixtures.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace cuvo;
using share::ShareImportModel;
using share::SheetContent::Role;

namespace {

model::RecipeDraft pageDraft() {
    model::RecipeDraft draft;
    draft.title = "Pie Crust";
    draft.publisher = "The Pastry Page";
    draft.author = "Ines Moreau";
    draft.summary = "A flaky, all-butter crust that forgives warm hands.";
    draft.sourceURL = platform::Url::parse("https://example.com/pie-crust");
    draft.imageData =
        testing_support::jpegFile(testing_support::solidBitmap(120, 80, 200, 150, 90));
    draft.ingredients = {"250 g plain flour", "½ tsp salt", "180 g cold butter, diced",
                         "4–6 tbsp ice water"};
    draft.steps = {model::RecipeStep(std::nullopt, {"Rub the butter into the flour and salt."}),
                   model::RecipeStep("Resting", {"Add the water a spoon at a time.",
                                                 "Wrap and chill for an hour."})};
    return draft;
}

model::RecipeDraft fileDraft() {
    model::RecipeDraft draft;
    draft.title = "Tomato Soup";
    draft.ingredients = {"1 kg tomatoes"};
    return draft;
}

// A picture's draft whose first and third amounts were read with doubt.
model::RecipeDraft pictureDraft() {
    model::RecipeDraft draft;
    draft.title = "Sticky Ribs";
    draft.ingredients = {"4 cup soy sauce", "2 racks ribs", "1 tbsp honey"};
    draft.uncertainAmounts = {0, 2, 7};
    return draft;
}

model::RecipeDraft incompletePageDraft() {
    model::RecipeDraft draft;
    draft.title = "Router admin";
    draft.sourceURL = platform::Url::parse("https://example.com/admin");
    return draft;
}

// The texts the window shows in its phase content, top to bottom: every label but the symbols',
// and the recipes' boxes.
std::vector<std::string> windowTexts(const QWidget& content) {
    std::vector<std::string> texts;
    for (const QWidget* widget : content.findChildren<QWidget*>()) {
        if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
            texts.push_back(box->text().toStdString());
            continue;
        }
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (!label || label->objectName() == "symbol" ||
            label->objectName() == "emptyStateSymbol" || label->text().isEmpty())
            continue;
        texts.push_back(label->text().toStdString());
    }
    return texts;
}

// A document of three recipes, the second left out when `leftOut` says so.
ShareImportModel::Ready severalRecipes(std::vector<bool> chosen = {}) {
    ShareImportModel::Ready ready{fileDraft()};
    model::RecipeDraft bread;
    bread.title = "Soda Bread";
    bread.ingredients = {"500 g flour", "400 ml buttermilk"};
    bread.steps = {model::RecipeStep(std::nullopt, {"Mix and bake for 40 minutes."})};
    ready.more = {bread, pageDraft()};
    ready.chosen = std::move(chosen);
    return ready;
}

// The blocks' texts as the window groups them: a list's lines in one label, each ingredient
// with its bullet; the photo is a picture, not a text.
std::vector<std::string>
expectedWindowTexts(const std::vector<share::SheetContent::Block>& blocks) {
    std::vector<std::string> texts;
    std::optional<Role> list;
    for (const auto& block : blocks) {
        if (block.role == Role::photo)
            continue;
        const bool ingredient = block.role == Role::ingredient;
        const bool step = block.role == Role::step || block.role == Role::stepTitle;
        const std::optional<Role> group = ingredient ? std::optional(Role::ingredient)
                                          : step     ? std::optional(Role::step)
                                                     : std::nullopt;
        const std::string text = (ingredient ? "• " : "") + block.text;
        if (group && group == list)
            texts.back() += "\n" + text;
        else
            texts.push_back(text);
        list = group;
    }
    return texts;
}

// Whether `text` holds each of `parts` in order.
bool holdsInOrder(const std::string& text, const std::vector<std::string>& parts) {
    std::size_t at = 0;
    for (const auto& part : parts) {
        at = text.find(part, at);
        if (at == std::string::npos)
            return false;
        at += part.size();
    }
    return true;
}

} // namespace

TEST(SheetForms, TheWindowTheTerminalAndThePrintShowTheSameContent) {
    share_testing::application();
    const struct Case {
        const char* name;
        ShareImportModel::Phase phase;
    } cases[] = {
        {"loading", ShareImportModel::Loading{}},
        {"failed", ShareImportModel::Failed{"The server answered with HTTP status 404."}},
        {"saving", ShareImportModel::Saving{pageDraft()}},
        {"saved", ShareImportModel::Saved{}},
        {"a page's draft", ShareImportModel::Ready{pageDraft()}},
        {"a draft that did not reach Cuvo, read with a notice",
         ShareImportModel::Ready{pageDraft(), "No application is set to open cuvo links.",
                                 "Reading the first of 2 PDFs: a.pdf."}},
        {"a file's draft", ShareImportModel::Ready{fileDraft()}},
        {"a picture's draft with amounts to check", ShareImportModel::Ready{pictureDraft()}},
        {"a page without a complete recipe", ShareImportModel::Ready{incompletePageDraft()}},
        {"a document of three recipes", severalRecipes()},
        {"a document of three recipes, one left out", severalRecipes({true, false, true})},
        {"a document of three recipes, none chosen", severalRecipes({false, false, false})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto blocks = share::SheetContent::of(c.phase);
        ASSERT_FALSE(blocks.empty());
        std::vector<std::string> words;
        for (const auto& block : blocks)
            words.push_back(block.role == Role::ingredient ? "• " + block.text : block.text);

        // The window.
        share::QtMainThread mainThread;
        ShareImportModel model(mainThread);
        share::ShareImportView view(model);
        view.setFixedSize(share::ShareImportView::width, share::ShareImportView::height);
        view.show();
        model.setPhase(c.phase);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const auto* content = view.findChild<QWidget*>("phaseContent");
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(windowTexts(*content), expectedWindowTexts(blocks));
        const bool hasPhoto = std::ranges::any_of(
            blocks, [](const auto& block) { return block.role == Role::photo; });
        EXPECT_EQ(content->findChild<QWidget*>("picture") != nullptr, hasPhoto);
        const auto* save = view.findChild<QPushButton*>("saveButton");
        EXPECT_EQ(save->isVisible(), std::holds_alternative<ShareImportModel::Ready>(c.phase));
        EXPECT_EQ(save->isEnabled(), share::SheetContent::isSaveable(c.phase));
        for (const auto& block : blocks)
            if (block.role == Role::recipeChoice) {
                const auto boxes = content->findChildren<QCheckBox*>("recipeChoice");
                ASSERT_GT(boxes.size(), static_cast<qsizetype>(block.recipe));
                EXPECT_EQ(boxes[static_cast<qsizetype>(block.recipe)]->isChecked(), block.chosen);
            }

        // The printed preview: the same words, a block a line.
        const std::string printed = share::SheetContent::text(blocks);
        EXPECT_TRUE(holdsInOrder(printed, words)) << printed;

        // The terminal, tall enough for all of it: the same lines under the bar.
        std::size_t scroll = 0;
        const auto lines = share::SheetTextView::lines(c.phase, {200, 0}, scroll);
        std::string shown;
        for (const auto& line : lines)
            shown += line + "\n";
        EXPECT_TRUE(shown.ends_with(printed.substr(printed.find_first_not_of('\n')))) << shown;
        EXPECT_EQ(shown.find("Save (Enter)") != std::string::npos,
                  share::SheetContent::isSaveable(c.phase));
    }
}

// What Save stores can be read before saving: every ingredient line and every step, with its
// number and its title, in all forms.
TEST(SheetForms, TheIngredientLinesAndStepsAreShownAsTheyWillBeSaved) {
    const auto blocks = share::SheetContent::of(ShareImportModel::Ready{pageDraft()});
    std::vector<std::string> tail;
    for (auto it = std::ranges::find(
             blocks, share::SheetContent::Block{Role::sectionHeading, "Ingredients"});
         it != blocks.end(); ++it)
        tail.push_back(it->text);
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "Ingredients", "250 g plain flour", "½ tsp salt",
                        "180 g cold butter, diced", "4–6 tbsp ice water", "Method",
                        "1. Rub the butter into the flour and salt.", "Resting",
                        "2. Add the water a spoon at a time.", "Wrap and chill for an hour."}));
}

// An amount read with doubt is never silent: the sheet says how many and marks each line; what
// Save hands over carries no mark.
TEST(SheetForms, AmountsReadWithDoubtAreMarkedForChecking) {
    const auto blocks = share::SheetContent::of(ShareImportModel::Ready{pictureDraft()});
    std::vector<std::string> ingredients;
    for (const auto& block : blocks)
        if (block.role == Role::ingredient)
            ingredients.push_back(block.text);
    EXPECT_EQ(ingredients,
              (std::vector<std::string>{"4 cup soy sauce  ← check the amount", "2 racks ribs",
                                        "1 tbsp honey  ← check the amount"}));
    EXPECT_NE(
        std::ranges::find(
            blocks, share::SheetContent::Block{Role::amountNotice,
                                               "2 amounts were hard to read. Check them in Cuvo."}),
        blocks.end());
    model::RecipeDraft one = pictureDraft();
    one.uncertainAmounts = {1};
    const auto oneBlocks = share::SheetContent::of(ShareImportModel::Ready{one});
    EXPECT_NE(
        std::ranges::find(
            oneBlocks, share::SheetContent::Block{Role::amountNotice,
                                                  "1 amount was hard to read. Check it in Cuvo."}),
        oneBlocks.end());
    model::RecipeDraft unmarked = pictureDraft();
    unmarked.uncertainAmounts.clear();
    EXPECT_EQ(model::RecipeJSON::write(pictureDraft()), model::RecipeJSON::write(unmarked));
}

// A preview longer than the terminal is shown a screenful at a time, the bar always in sight,
// and every line of it can be scrolled to.
TEST(SheetForms, ATerminalShorterThanThePreviewScrollsThroughAllOfIt) {
    const ShareImportModel::Phase phase = ShareImportModel::Ready{pageDraft()};
    const share::SheetTextView::Size size{40, 10};
    std::size_t scroll = 0;
    const auto full = share::SheetTextView::lines(phase, {40, 0}, scroll);
    std::vector<std::string> seen;
    for (std::size_t at = 0;; ++at) {
        scroll = at;
        const auto lines = share::SheetTextView::lines(phase, size, scroll);
        ASSERT_LT(lines.size(), size.rows) << "a row stays free for the cursor";
        EXPECT_EQ(lines[0], "Add to Cuvo");
        EXPECT_EQ(lines[1], "Cancel (Esc)   Save (Enter)") << "the keys stay at the top";
        for (std::size_t i = 3; i < lines.size(); ++i)
            if (lines[i] != share::SheetTextView::moreMark)
                seen.push_back(lines[i]);
        if (scroll < at || lines.back() != share::SheetTextView::moreMark)
            break; // the end of the content is on screen
    }
    for (std::size_t i = 3; i < full.size(); ++i)
        EXPECT_NE(std::ranges::find(seen, full[i]), seen.end()) << full[i];
    scroll = 1000;
    share::SheetTextView::lines(phase, size, scroll);
    EXPECT_LT(scroll, full.size()) << "scrolling past the end stops at the last screenful";
}

// A document of several recipes says how many it holds, and each recipe is chosen or left out:
// a box in the window (which keeps its place when ticked), a mark and a key in the terminal.
// Save hands over the chosen ones, each on its own.
TEST(SheetForms, TheRecipesOfADocumentOfSeveralAreChosenInEveryForm) {
    share_testing::application();
    const ShareImportModel::Phase phase = severalRecipes({true, false, true});
    const std::string printed = share::SheetContent::text(share::SheetContent::of(phase));
    EXPECT_TRUE(holdsInOrder(printed, {"3 recipes in this document\n", "\n[x] 1. Tomato Soup\n",
                                       "\n[ ] 2. Soda Bread\n", "• 500 g flour",
                                       "\n[x] 3. Pie Crust\n", "The Pastry Page • Ines Moreau"}))
        << printed;
    std::size_t scroll = 0;
    const auto lines = share::SheetTextView::lines(phase, {80, 0}, scroll);
    EXPECT_NE(std::ranges::find(lines, "Press 1–3 to choose what to save, a for all."),
              lines.end());

    share::QtMainThread mainThread;
    ShareImportModel model(mainThread);
    std::vector<std::string> saved;
    model.setSave([&](const model::RecipeDraft& draft) {
        saved.push_back(draft.title);
        return ShareImportModel::Handoff{};
    });
    share::ShareImportView view(model);
    view.show();
    model.setPhase(severalRecipes());
    QApplication::processEvents();
    const auto* content = view.findChild<QWidget*>("phaseContent");
    auto boxes = content->findChildren<QCheckBox*>("recipeChoice");
    ASSERT_EQ(boxes.size(), 3);
    boxes[1]->click();
    QApplication::processEvents();
    EXPECT_EQ(view.findChild<QWidget*>("phaseContent"), content) << "the preview keeps its place";
    EXPECT_FALSE(std::get<ShareImportModel::Ready>(model.phase()).isChosen(1));
    view.findChild<QPushButton*>("saveButton")->click();
    EXPECT_EQ(saved, (std::vector<std::string>{"Tomato Soup", "Pie Crust"}));
}
