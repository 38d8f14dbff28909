// Text files as page lines: Markdown's marks become what the recipe parser reads on a page.

#include "cuvo/document/PlainTextLines.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;

namespace {

// A line as "text" for body text, "text @2" for a line set twice as tall.
std::vector<std::string> shown(const std::vector<document::TextLine>& lines) {
    std::vector<std::string> result;
    for (const document::TextLine& line : lines) {
        // Every line in these cases is expected to start its own block; a failure shows the text
        // of the line.
        EXPECT_TRUE(line.startsBlock) << line.text;
        std::string text = line.text;
        // A height of exactly 1.0 is body text and gets no suffix; %g prints 2.0 as "2" and 1.6 as
        // "1.6", giving "Pancakes @2".
        if (line.relativeHeight != 1.0) {
            char height[16];
            std::snprintf(height, sizeof height, " @%g", line.relativeHeight);
            text += height;
        }
        result.push_back(text);
    }
    return result;
}

} // namespace

TEST(PlainTextLines, MarkdownMarksBecomeWhatAPageShows) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // Heading levels one to three map to heights 2, 1.6 and 1.4, an "=" underline to 2 and a "-"
    // underline to 1.6; seven hashes, or a hash with no space after it, stay plain text.
    const Case cases[] = {
        {"plain lines, blank lines dropped, CRLF and a byte order mark",
         "\xEF\xBB\xBFPancakes\r\n\r\n2 eggs\r\n  salt and pepper  \r\n",
         {"Pancakes", "2 eggs", "salt and pepper"}},
        {"headings by level, closing hashes dropped",
         "# Pancakes\n## Ingredients ##\n### For the batter\n####### Seven",
         {"Pancakes @2", "Ingredients @1.6", "For the batter @1.4", "####### Seven"}},
        {"a hash without a space is text", "#1 breakfast\n#", {"#1 breakfast"}},
        {"underlined headings; a rule alone is dropped",
         "Pancakes\n========\nMethod\n------\n\n---\n***\n_ _ _\nServe.",
         {"Pancakes @2", "Method @1.6", "Serve."}},
        {"bullets go, numbers stay for the steps",
         "- 2 eggs\n* 1 cup milk\n  + a pinch of salt\n1. Whisk.\n2) Fry.\n-5 degrees",
         {"2 eggs", "1 cup milk", "a pinch of salt", "1. Whisk.", "2) Fry.", "-5 degrees"}},
        {"a bullet line is never an underlined heading", "- 2 eggs\n---\nMix.", {"2 eggs", "Mix."}},
        {"quotes, bold marks and code fences",
         "> **Tip:** rest the batter.\n```\nflour\n```\n****",
         {"Tip: rest the batter.", "flour"}},
        {"nothing but marks", "\n\n# \n- \n*", {}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure from the comparison below, which checks the whole list, so
        // both order and dropped lines count.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(document::PlainTextLines::lines(c.text)), c.lines);
    }
}

TEST(PlainTextLines, ALineAfterABlankLineARuleOrAFenceComesAfterAParagraphBreak) {
    // Only the first line, lines after a blank or whitespace-only line, after a rule and after a
    // fence carry the flag; the joined lines "together until pale." and "Fold in the flour." do
    // not, and "Keep." follows a fence that never closes.
    const auto lines = document::PlainTextLines::lines(
        "Method\n\nBeat the butter and sugar\ntogether until pale.\nFold in the flour.\n  \n"
        "Bake for 30 minutes.\n***\nServe.\n```\nKeep.\n");
    std::vector<std::string> breaks;
    for (const document::TextLine& line : lines)
        if (line.afterParagraphBreak)
            breaks.push_back(line.text);
    EXPECT_EQ(breaks, (std::vector<std::string>{"Method", "Beat the butter and sugar",
                                                "Bake for 30 minutes.", "Serve.", "Keep."}));
}
