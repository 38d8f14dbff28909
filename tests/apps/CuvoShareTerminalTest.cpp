// cuvo-share at a terminal: the sheet laid out for the terminal's width and redrawn in place,
// the printed sheet for a terminal too narrow for it, and the text forms taking the place of a
// window whose display cannot be opened.

#include "support/LoopbackServer.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TerminalScreen.h"
#include "support/TerminalSession.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::TerminalScreen;
using testing_support::TerminalSession;

namespace {

const std::string summary =
    "A sharp, silky lemon curd in a crisp, buttery shell, chilled until it sets and served "
    "with a spoonful of whipped cream and a handful of berries.";

const std::string page = R"(<!doctype html><html><head><title>Lemon Tart</title>
<script type="application/ld+json">{"@context":"https://schema.org","@type":"Recipe",
"name":"Lemon Tart","author":{"@type":"Person","name":"Ana Ruiz"},
"publisher":{"@type":"Organization","name":"The Daily Kitchen"},
"description":")" + summary +
                         R"(",
"recipeIngredient":["3 lemons","150 g sugar","3 eggs"],
"recipeInstructions":[{"@type":"HowToStep","text":"Bake the shell."},
{"@type":"HowToStep","text":"Fill and chill."}]}</script></head><body></body></html>)";

const std::string loadingText = "Finding the recipe…";

class CuvoShareText : public ::testing::Test {
protected:
    // The page comes with its HTML, as the browser shares it: nothing is downloaded.
    std::vector<std::string> arguments() const {
        return {(testing_support::binaryDir() / "apps" / "cuvo-share").string(), "--page-url",
                server_.url("/lemon-tart"), "--page-html", html_.string()};
    }

    // Neither a display nor a platform chosen for Qt, unless `changes` name them.
    std::vector<std::string>
    environment(std::map<std::string, std::optional<std::string>> changes = {}) const {
        std::map<std::string, std::optional<std::string>> all = {
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_QPA_PLATFORM", std::nullopt},
            {"XDG_RUNTIME_DIR", runtime_.path().string()},
            {"TERM", "xterm"}};
        for (auto& [name, value] : changes)
            all[name] = value;
        return testing_support::environmentWith(all);
    }

    testing_support::LoopbackServer server_;
    testing_support::TemporaryFolder folder_{"cuvo-share-text"};
    testing_support::TemporaryFolder runtime_{"cuvo-share-runtime"}; // no Wayland socket in it
    fs::path html_ = [this] {
        const fs::path path = folder_ / "page.html";
        std::ofstream(path, std::ios::binary) << page;
        return path;
    }();
};

// The rows as one text, joined by spaces: a word cut at the end of a row does not read back.
std::string joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const auto& row : rows)
        text += (text.empty() ? "" : " ") + row;
    return text;
}

bool hasRow(const std::vector<std::string>& rows, const std::string& text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
}

// An X display number that no server on this machine has taken.
std::string unusedDisplay() {
    for (int number = 55;; ++number)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
            !fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            return ":" + std::to_string(number);
}

} // namespace

TEST_F(CuvoShareText, TheSheetFollowsTheTerminalsWidthAndRedrawsInPlace) {
    const struct Case {
        unsigned short columns;
        unsigned short rows;
        std::vector<std::string> bar; // the rows above the rule
        bool cut;                     // too few rows: the preview ends in the mark to scroll
    } cases[] = {
        {34, 24, {"Add to Cuvo", "Cancel (Esc)   Save (Enter)"}, false},
        {80, 24, {"Cancel (Esc)    Add to Cuvo    Save (Enter)"}, false},
        {34, 8, {"Add to Cuvo", "Cancel (Esc)   Save (Enter)"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        const unsigned short rows = c.rows;
        TerminalSession sheet(arguments(), environment(), {c.columns, rows});
        ASSERT_TRUE(sheet.waitFor("Save (Enter)", 60s)) << sheet.transcript;
        sheet.type("q");
        EXPECT_EQ(sheet.exitStatus(30s), 0) << sheet.transcript;

        TerminalScreen screen(c.columns, rows);
        screen.write(sheet.transcript);
        EXPECT_EQ(screen.unknownSequences(), std::vector<std::string>{});
        EXPECT_NE(sheet.transcript.find(loadingText), std::string::npos)
            << "the loading view was drawn first";
        const auto shown = screen.filledRows();
        ASSERT_GE(shown.size(), c.bar.size() + 1) << sheet.transcript;
        EXPECT_EQ(std::vector(shown.begin(), shown.begin() + c.bar.size()), c.bar)
            << "the keys stay whole, at the top";
        EXPECT_FALSE(hasRow(shown, loadingText)) << "the ready view replaced the loading view";
        EXPECT_FALSE(hasRow(screen.scrollback(), loadingText));
        const std::vector content(shown.begin() + static_cast<std::ptrdiff_t>(c.bar.size()) + 1,
                                  shown.end());
        EXPECT_TRUE(hasRow(content, "Lemon Tart"));
        if (c.cut) {
            EXPECT_EQ(screen.rows().size(), rows);
            EXPECT_EQ(screen.rows()[rows - 2], "… ↑↓ to scroll")
                << "the view leaves the cursor's row free";
            EXPECT_TRUE(screen.scrollback().empty()) << "nothing scrolled away";
        } else {
            EXPECT_NE(joined(content).find(summary), std::string::npos)
                << "the summary wraps between words:\n"
                << joined(content);
        }
        for (const auto& row : content)
            EXPECT_FALSE(row.starts_with(" ")) << "no space carried to the start of a row";
    }
}

// A preview taller than the terminal is read by scrolling: the arrows, Page Down and Space bring
// the method into sight, and the keys stay at the top.
TEST_F(CuvoShareText, ThePreviewScrollsToItsLastStep) {
    for (const std::string key : {"\x1b[B", "\x1b[6~", " "}) {
        SCOPED_TRACE(key == " " ? "Space" : key.substr(1));
        TerminalSession sheet(arguments(), environment(), {34, 8});
        ASSERT_TRUE(sheet.waitFor("Save (Enter)", 60s)) << sheet.transcript;
        EXPECT_EQ(sheet.transcript.find("2. Fill and chill."), std::string::npos);
        bool shown = false;
        for (int i = 0; i < 30 && !shown; ++i) {
            sheet.type(key);
            shown = sheet.waitFor("2. Fill and chill.", 1s);
        }
        EXPECT_TRUE(shown) << sheet.transcript;
        sheet.type("q");
        EXPECT_EQ(sheet.exitStatus(30s), 0) << sheet.transcript;
        TerminalScreen screen(34, 8);
        screen.write(sheet.transcript);
        EXPECT_EQ(screen.unknownSequences(), std::vector<std::string>{});
        ASSERT_FALSE(screen.filledRows().empty());
        EXPECT_EQ(screen.filledRows()[0], "Add to Cuvo") << "the keys stay at the top";
    }
}

TEST_F(CuvoShareText, ANarrowerTerminalRedrawsTheSheetForItsWidth) {
    TerminalSession sheet(arguments(), environment(), {80, 24});
    ASSERT_TRUE(sheet.waitFor("Save (Enter)", 60s)) << sheet.transcript;
    sheet.resize({40, 24});
    ASSERT_TRUE(sheet.waitFor("Cancel (Esc)   Save (Enter)", 10s)) << sheet.transcript;
    sheet.type("q");
    EXPECT_EQ(sheet.exitStatus(30s), 0) << sheet.transcript;

    // Where the terminal put the rows drawn at 80 columns is not known: the screen is cleared and
    // the sheet drawn anew at 40.
    TerminalScreen screen(40, 24);
    screen.write(sheet.transcript);
    EXPECT_EQ(screen.unknownSequences(), std::vector<std::string>{});
    const auto shown = screen.filledRows();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Add to Cuvo");
    EXPECT_EQ(shown[1], "Cancel (Esc)   Save (Enter)");
    EXPECT_NE(joined(shown).find(summary), std::string::npos) << joined(shown);
}

TEST_F(CuvoShareText, ATerminalTooNarrowForTheSheetGetsItPrinted) {
    TerminalSession sheet(arguments(), environment(), {24, 24});
    EXPECT_EQ(sheet.exitStatus(60s), 0) << sheet.transcript;
    EXPECT_NE(sheet.transcript.find("cuvo-share: the terminal is narrower than 30 columns; "
                                    "printing the sheet instead.\r\n"),
              std::string::npos)
        << sheet.transcript;
    EXPECT_NE(sheet.transcript.find("Lemon Tart\r\n"), std::string::npos) << sheet.transcript;
    EXPECT_NE(sheet.transcript.find("cuvo://draft?json="), std::string::npos) << sheet.transcript;
    EXPECT_EQ(sheet.transcript.find("\x1b"), std::string::npos) << "no sheet was drawn";
}

// A page that writes control characters into its recipe, raw or as references: the sheet and the
// printed preview show their text, and the terminal gets no sequence but the sheet's own.
TEST_F(CuvoShareText, APageWritesNothingButTextToTheTerminal) {
    const fs::path hostile = folder_ / "hostile.html";
    std::ofstream(hostile, std::ios::binary)
        << "<html><head><title>Lemon &#27;[31mTart\x1b]0;owned\x07\xc2\x9b"
           "2J</title>"
        << R"(<script type="application/ld+json">{"@type":"Recipe",)"
        << R"("recipeIngredient":["3 \u001b[2Jlemons\u0007"],)"
        << R"("recipeInstructions":[{"@type":"HowToStep","text":"Bake \u009b6nthe shell."}]})"
        << "</script></head><body></body></html>";
    std::vector<std::string> command = arguments();
    command.back() = hostile.string();
    auto onlyItsOwn = [](const std::string& transcript) {
        EXPECT_EQ(transcript.find('\x07'), std::string::npos);
        EXPECT_EQ(transcript.find("\xc2\x9b"), std::string::npos);
        EXPECT_EQ(transcript.find("\x1b]"), std::string::npos);
        EXPECT_EQ(transcript.find("\x1b[31m"), std::string::npos);
        EXPECT_EQ(transcript.find("\x1b[2J"), std::string::npos);
        EXPECT_NE(transcript.find("Lemon [31mTart"), std::string::npos) << transcript;
        EXPECT_NE(transcript.find("3 [2Jlemons"), std::string::npos) << transcript;
        EXPECT_NE(transcript.find("Bake 6nthe shell."), std::string::npos) << transcript;
    };
    {
        SCOPED_TRACE("the sheet");
        TerminalSession sheet(command, environment(), {80, 24});
        ASSERT_TRUE(sheet.waitFor("Save (Enter)", 60s)) << sheet.transcript;
        sheet.type("q");
        EXPECT_EQ(sheet.exitStatus(30s), 0) << sheet.transcript;
        onlyItsOwn(sheet.transcript);
        TerminalScreen screen(80, 24);
        screen.write(sheet.transcript);
        EXPECT_EQ(screen.unknownSequences(), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("printed");
        TerminalSession printed(command, environment(), {24, 24});
        EXPECT_EQ(printed.exitStatus(60s), 0) << printed.transcript;
        onlyItsOwn(printed.transcript);
        EXPECT_EQ(printed.transcript.find('\x1b'), std::string::npos) << printed.transcript;
    }
}

// Qt ends a program whose display cannot be opened; the sheet shows itself as text instead,
// and says so in one line.
TEST_F(CuvoShareText, ADisplayThatCannotBeOpenedGivesTheSheetAsText) {
    const std::string x = unusedDisplay();
    const struct Case {
        const char* name;
        std::map<std::string, std::optional<std::string>> display;
        std::string why;
    } cases[] = {
        {"an X display that is not there", {{"DISPLAY", x}}, "couldn't open the display " + x},
        {"a Wayland display alone that is not there",
         {{"WAYLAND_DISPLAY", "nowhere"}},
         "couldn't connect to the Wayland display nowhere"},
        {"both not there",
         {{"DISPLAY", x}, {"WAYLAND_DISPLAY", "nowhere"}},
         "couldn't connect to the Wayland display nowhere and couldn't open the display " + x},
        {"X chosen for Qt, with a Wayland display named too",
         {{"DISPLAY", x}, {"WAYLAND_DISPLAY", "nowhere"}, {"QT_QPA_PLATFORM", "xcb"}},
         "couldn't open the display " + x},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("at a terminal");
            TerminalSession sheet(arguments(), environment(c.display), {80, 24});
            const std::string line = "cuvo-share: " + c.why + "; showing the sheet as text.\r\n";
            ASSERT_TRUE(sheet.waitFor("Save (Enter)", 60s)) << sheet.transcript;
            sheet.type("q");
            EXPECT_EQ(sheet.exitStatus(30s), 0) << sheet.transcript;
            EXPECT_EQ(sheet.transcript.rfind(line, 0), 0u) << sheet.transcript;
            EXPECT_EQ(sheet.transcript.find("cuvo-share:", line.size()), std::string::npos)
                << sheet.transcript;
        }
        {
            SCOPED_TRACE("not at a terminal");
            const auto run = testing_support::runProgram(arguments(), environment(c.display), 60s);
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(run.errors, "cuvo-share: " + c.why + "; printing the sheet instead.\n");
            EXPECT_EQ(run.output.rfind("Lemon Tart\n", 0), 0u) << run.output;
            EXPECT_NE(run.output.find("cuvo://draft?json="), std::string::npos) << run.output;
        }
    }
}

// A text file of several recipes: the sheet says how many, marks each as chosen, and the keys
// 1 to 9 and a choose them; with none chosen, Enter saves nothing.
TEST_F(CuvoShareText, TheRecipesOfADocumentAreChosenWithKeys) {
    TerminalSession sheet({(testing_support::binaryDir() / "apps" / "cuvo-share").string(),
                           testing_support::fixturePath("document/three-recipes.txt").string()},
                          environment(), {80, 60});
    ASSERT_TRUE(sheet.waitFor("Save (Enter)", 60s)) << sheet.transcript;
    EXPECT_TRUE(sheet.waitFor("3 recipes in this document", 1s)) << sheet.transcript;
    EXPECT_TRUE(sheet.waitFor("Press 1–3 to choose what to save, a for all.", 1s));
    EXPECT_TRUE(sheet.waitFor("[x] 2. Quick Tomato Sauce", 1s)) << sheet.transcript;
    sheet.type("2");
    EXPECT_TRUE(sheet.waitFor("[ ] 2. Quick Tomato Sauce", 10s)) << sheet.transcript;
    sheet.type("a"); // not all were chosen: now all are
    sheet.type("a"); // and now none
    sheet.type("\r");
    sheet.type("q");
    EXPECT_EQ(sheet.exitStatus(30s), 0) << sheet.transcript;
    TerminalScreen screen(80, 60);
    screen.write(sheet.transcript);
    const auto rows = screen.filledRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "Cancel (Esc)    Add to Cuvo") << "no Save with nothing chosen";
    EXPECT_TRUE(hasRow(rows, "[ ] 1. Pancakes"));
    EXPECT_TRUE(hasRow(rows, "[ ] 3. Lemon Drizzle Cake"));
}
