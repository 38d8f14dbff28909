#include "cuvo/platform/LineWrap.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo::platform;

TEST(LineWrap, ColumnsCountCharactersAndWideOnesTwice) {
    const struct Case {
        const char* text;
        std::size_t columns;
    } cases[] = {
        {"", 0},
        {"Lemon Tart", 10},
        {"Cr\xC3\xA8me", 5},             // é precomposed
        {"Cre\xCC\x80me", 5},            // e and a combining grave: one character
        {"\xE2\x80\xA6", 1},             // …
        {"\xE6\x97\xA5\xE6\x9C\xAC", 4}, // two wide ideographs
        {"\xF0\x9F\x8D\x8B", 2},         // a wide emoji
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineWrap::columns(c.text), c.columns) << c.text;
}

TEST(LineWrap, BreaksBetweenWordsWithinTheWidth) {
    const struct Case {
        const char* name;
        std::string text;
        std::size_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"fits", "A sharp, silky lemon curd.", 40, {"A sharp, silky lemon curd."}},
        {"exactly the width", "lemon curd", 10, {"lemon curd"}},
        {"words stay whole",
         "A sharp, silky lemon curd in a crisp shell.",
         16,
         {"A sharp, silky", "lemon curd in a", "crisp shell."}},
        {"hyphens break after", "gluten-free shortcrust", 12, {"gluten-free", "shortcrust"}},
        {"own line breaks kept", "one\n\ntwo", 20, {"one", "", "two"}},
        {"a word wider than the line is cut", "Zitronentarte ok", 6, {"Zitron", "entart", "e ok"}},
        {"wide characters count twice",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE6\x96\x99\xE7\x90\x86",
         5,
         {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x96\x99\xE7\x90\x86"}},
        {"a combining mark stays with its letter", "cre\xCC\x80me", 3, {"cre\xCC\x80", "me"}},
        {"empty", "", 10, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = LineWrap::lines(c.text, c.width);
        EXPECT_EQ(lines, c.lines);
        for (const auto& line : lines)
            EXPECT_LE(LineWrap::columns(line), c.width) << line;
    }
}
