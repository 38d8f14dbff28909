#include "cuvo/store/FolderName.h"

#include "cuvo/platform/Text.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace cuvo;

namespace {

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

struct NameCase {
    std::string title;
    std::string name;
};

TEST(FolderName, MakesOneSafeReadableNameOfAnyTitle) {
    const std::string acute = "\xCC\x81"; // U+0301 COMBINING ACUTE ACCENT
    const NameCase cases[] = {
        {"Lemon Tart", "Lemon Tart"},
        {"Crème brûlée", "Crème brûlée"},
        // Path steps and separators.
        {"../../x", "x"},
        {"/", "Recipe"},
        {".", "Recipe"},
        {"..", "Recipe"},
        {"a/b", "a b"},
        {"a\\b", "a b"},
        {"a/../../b", "a .. .. b"},
        {".hidden", "hidden"},
        {" . .. Pie ..", "Pie"},
        {"Pie...", "Pie"},
        // Control characters and line breaks.
        {"\x01", "Recipe"},
        {"Tab\there\nand\r\nthere", "Tab here and there"},
        {"DEL\x7F"
         "end",
         "DEL end"},
        {"C1\xC2\x85"
         "next\xC2\x9F",
         "C1 next"},
        {"line\xE2\x80\xA8"
         "para\xE2\x80\xA9"
         "end",
         "line para end"},
        {"no\xC2\xA0"
         "break",
         "no break"},
        // What Windows and sync clients refuse.
        {"Pasta: quick | easy", "Pasta - quick - easy"},
        {"Say \"cheese\"", "Say 'cheese'"},
        {"Why? <Because>*", "Why Because"},
        // Invisible format characters are removed: a direction override cannot show
        // "A\u202Egpj.exe" as "Aexe.jpg", nor an invisible character hide a name's dot or a
        // device name, nor split a letter from its accent.
        {"A\xE2\x80\xAEgpj.exe", "Agpj.exe"},
        {"\xE2\x81\xA6Pie\xE2\x81\xA9 \xE2\x80\x8F"
         "Tart\xE2\x80\x8E",
         "Pie Tart"},
        {"Rhu\xC2\xAD"
         "barb\xE2\x80\x8B"
         "crumble",
         "Rhubarbcrumble"},
        {"\xEF\xBB\xBFSoup\xE2\x81\xA0", "Soup"},
        {"\xE2\x80\x8B.hidden", "hidden"},
        {"\xE2\x80\xAE\xE2\x80\x8D", "Recipe"},
        {"Cre\xE2\x80\x8B" + acute + "me", "Cr\xC3\xA9me"},
        // Windows device names, in any case and before any extension, get a suffix.
        {"CON", "CON_"},
        {"con.txt", "con_.txt"},
        {" Aux. ", "Aux_"},
        {"nul.tar.gz", "nul_.tar.gz"},
        {"PRN .txt", "PRN_ .txt"},
        {"Com1", "Com1_"},
        {"lpt9", "lpt9_"},
        {"COM\xC2\xB9", "COM\xC2\xB9_"},
        {"CONOUT$", "CONOUT$_"},
        {"C\xE2\x80\x8BON", "CON_"},
        {"con." + repeated("a", 250), "con_." + repeated("a", 195)},
        // Names that only begin like a device name stay.
        {"COM10", "COM10"},
        {"Console", "Console"},
        {"Aux fraises", "Aux fraises"},
        {"Con: quick", "Con - quick"},
        {"nul_", "nul_"},
        // Blanks.
        {"", "Recipe"},
        {"   ", "Recipe"},
        {"  many    blanks  ", "many blanks"},
        // Text: repaired and in its canonical form.
        {"bad \xFF\xFE bytes", "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
        {"Cre" + acute + "me", "Cr\xC3\xA9me"},
        // Cut at a character's end, never inside one, and trimmed again after the cut.
        {repeated("\xC3\xA9", 300), repeated("\xC3\xA9", 100)},
        {repeated("a", 199) + "\xC3\xA9", repeated("a", 199)},
        {repeated("x" + acute, 100), repeated("x" + acute, 66)},
        {repeated("a", 199) + ".bcd", repeated("a", 199)},
        {repeated("a", 199) + " bcd", repeated("a", 199)},
        // One character longer than the limit is cut between its code points.
        {"x" + repeated(acute, 150), "x" + repeated(acute, 99)},
    };
    for (const auto& [title, expected] : cases) {
        SCOPED_TRACE(title);
        const std::string name = store::FolderName::forTitle(title);
        EXPECT_EQ(name, expected);
        EXPECT_LE(name.size(), store::FolderName::maxBytes);
        EXPECT_EQ(platform::Text::fromBytes(name), name) << "not valid UTF-8";
        const std::filesystem::path path(name);
        EXPECT_EQ(std::distance(path.begin(), path.end()), 1) << "not one path step";
        EXPECT_NE(name.front(), '.');
        EXPECT_NE(name.front(), ' ');
        EXPECT_NE(name.back(), ' ');
        platform::Text::forEachCodePoint(name, [](char32_t c) {
            EXPECT_FALSE(platform::Text::isFormatCharacter(c))
                << "format character U+" << std::hex << static_cast<unsigned>(c);
        });
    }
}

} // namespace
