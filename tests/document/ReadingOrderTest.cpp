#include "cuvo/document/ReadingOrder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;

using document::ReadingOrder::Block;
using document::ReadingOrder::blocksByGap;
using document::ReadingOrder::Box;
using document::ReadingOrder::readingOrder;

namespace {

Box box(std::string text, double x, double y, double width, double height = 0.02) {
    return Box{std::move(text), platform::Rect{x, y, width, height}};
}

std::vector<std::string> textsOf(const std::vector<document::TextLine>& lines) {
    std::vector<std::string> texts;
    for (const document::TextLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

std::vector<bool> blockStartsOf(const std::vector<document::TextLine>& lines) {
    std::vector<bool> starts;
    for (const document::TextLine& line : lines)
        starts.push_back(line.startsBlock);
    return starts;
}

// Eight lines per column at a line pitch of 0.03, starting at `top`, listed right column first
// so that only the reading order can put the left one first.
std::vector<Box> twoColumns(double top, int count = 8) {
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back(box("R" + std::to_string(i), 0.545, top + i * 0.03, 0.395));
    for (int i = 0; i < count; ++i)
        boxes.push_back(box("L" + std::to_string(i), 0.06, top + i * 0.03, 0.395));
    return boxes;
}

} // namespace

TEST(ReadingOrder, EmptyPageGivesNoLines) {
    EXPECT_TRUE(readingOrder({}).empty());
}

TEST(ReadingOrder, SingleBoxStartsABlockAtRelativeHeightOne) {
    const auto lines = readingOrder({box("Only line", 0.1, 0.5, 0.3, 0.013)});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (document::TextLine{"Only line", true, 1.0, true}));
}

TEST(ReadingOrder, TypicalHeightIsTheUpperMiddleHeight) {
    // Heights 0.010, 0.012, 0.020, 0.030: index 2 of the sorted list, 0.020.
    const auto lines =
        readingOrder({box("a", 0.1, 0.10, 0.2, 0.030), box("b", 0.1, 0.20, 0.2, 0.010),
                      box("c", 0.1, 0.30, 0.2, 0.020), box("d", 0.1, 0.40, 0.2, 0.012)});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_DOUBLE_EQ(lines[0].relativeHeight, 1.5);
    EXPECT_DOUBLE_EQ(lines[1].relativeHeight, 0.5);
    EXPECT_DOUBLE_EQ(lines[2].relativeHeight, 1.0);
    EXPECT_DOUBLE_EQ(lines[3].relativeHeight, 0.6);
}

TEST(ReadingOrder, ZeroHeightLinesDivideByTheFloor) {
    const auto lines = readingOrder({box("a", 0.1, 0.1, 0.2, 0), box("b", 0.1, 0.2, 0.2, 0)});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].relativeHeight, 0);
    EXPECT_EQ(lines[1].relativeHeight, 0);
}

TEST(ReadingOrder, OneColumnSortsByTopKeepingSourceOrderOfEqualTops) {
    const auto lines =
        readingOrder({box("third", 0.1, 0.30, 0.5), box("first", 0.1, 0.10, 0.5),
                      box("second a", 0.1, 0.20, 0.2), box("second b", 0.5, 0.20, 0.2)});
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"first", "second a", "second b", "third"}));
}

TEST(ReadingOrder, TwoColumnsReadLeftThenRightWithSpanningTitleFirst) {
    auto boxes = twoColumns(0.2);
    boxes.push_back(box("Title", 0.10, 0.1, 0.80, 0.04));
    const auto lines = readingOrder(boxes);
    std::vector<std::string> expected{"Title"};
    for (int i = 0; i < 8; ++i)
        expected.push_back("L" + std::to_string(i));
    for (int i = 0; i < 8; ++i)
        expected.push_back("R" + std::to_string(i));
    EXPECT_EQ(textsOf(lines), expected);
    // The right column's first line jumps back up the page, and so starts a block.
    std::vector<bool> starts(17, false);
    starts[0] = starts[1] = starts[9] = true;
    EXPECT_EQ(blockStartsOf(lines), starts);
    // Each line knows its column; the title spans both.
    std::vector<int> columns{-1};
    columns.resize(9, 0);
    columns.resize(17, 1);
    std::vector<int> read;
    for (const auto& line : lines)
        read.push_back(line.column);
    EXPECT_EQ(read, columns);
    EXPECT_EQ(readingOrder({box("One column", 0.1, 0.1, 0.8)}).front().column, -1);
}

TEST(ReadingOrder, SplitNeedsThreeBoxesWhollyOnEachSide) {
    // Only two boxes left of every candidate: one column, sorted by top, despite the gutter.
    std::vector<Box> boxes{box("L0", 0.05, 0.10, 0.15), box("L1", 0.05, 0.40, 0.15)};
    for (int i = 0; i < 6; ++i)
        boxes.push_back(box("R" + std::to_string(i), 0.6, 0.05 + i * 0.1, 0.3));
    const auto lines = readingOrder(boxes);
    EXPECT_EQ(textsOf(lines),
              (std::vector<std::string>{"R0", "L0", "R1", "R2", "R3", "L1", "R4", "R5"}));
}

TEST(ReadingOrder, ManyFullWidthLinesKeepOneColumn) {
    auto boxes = twoColumns(0.2, 4);
    // Four boxes wholly on each side, three crossing every candidate: score 4 − 9 < 0.
    for (int i = 0; i < 3; ++i)
        boxes.push_back(box("W" + std::to_string(i), 0.05, 0.5 + i * 0.03, 0.9));
    const auto lines = readingOrder(boxes);
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"R0", "L0", "R1", "L1", "R2", "L2", "R3",
                                                        "L3", "W0", "W1", "W2"}));
}

TEST(ReadingOrder, LeftBlockMovesBeforeRightBlockStartingSlightlyAbove) {
    // The right column starts two line heights above the left one: still read second.
    std::vector<Box> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(box("R" + std::to_string(i), 0.55, 0.20 + i * 0.03, 0.35));
    for (int i = 0; i < 4; ++i)
        boxes.push_back(box("L" + std::to_string(i), 0.05, 0.24 + i * 0.03, 0.35));
    EXPECT_EQ(textsOf(readingOrder(boxes)),
              (std::vector<std::string>{"L0", "L1", "L2", "L3", "R0", "R1", "R2", "R3"}));

    // Starting well above (four line heights), the right block is read first.
    for (int i = 0; i < 4; ++i)
        boxes[4 + i].rect.y = 0.28 + i * 0.03;
    EXPECT_EQ(textsOf(readingOrder(boxes)),
              (std::vector<std::string>{"R0", "R1", "R2", "R3", "L0", "L1", "L2", "L3"}));
}

TEST(ReadingOrder, NothingMovesAcrossASpanningBlock) {
    // A spanning heading sits between a right block above it and a left block just under it;
    // the left block may not jump over the heading.
    std::vector<Box> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(box("L" + std::to_string(i), 0.05, 0.10 + i * 0.03, 0.35));
    for (int i = 0; i < 4; ++i)
        boxes.push_back(box("R" + std::to_string(i), 0.55, 0.10 + i * 0.03, 0.35));
    boxes.push_back(box("Span", 0.05, 0.50, 0.9));
    boxes.push_back(box("R4", 0.55, 0.49, 0.35));
    boxes.push_back(box("L4", 0.05, 0.53, 0.35));
    const auto lines = readingOrder(boxes);
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"L0", "L1", "L2", "L3", "R0", "R1", "R2",
                                                        "R3", "R4", "Span", "L4"}));
}

TEST(ReadingOrder, LineBreakAndBackJumpThresholds) {
    // Typical height 0.02: a gap above 0.018, or a jump back up by more than 0.02, starts a
    // block. The tall middle box lets the last line start above its bottom and still follow it.
    struct Case {
        double gap;
        bool startsBlock;
    };
    for (const Case& c :
         {Case{0.017, false}, Case{0.019, true}, Case{-0.019, false}, Case{-0.021, true}}) {
        const auto lines =
            readingOrder({box("a", 0.1, 0.30, 0.3), box("tall", 0.1, 0.34, 0.3, 0.18),
                          box("b", 0.1, 0.52 + c.gap, 0.3)});
        ASSERT_EQ(textsOf(lines), (std::vector<std::string>{"a", "tall", "b"}));
        EXPECT_EQ(lines[2].startsBlock, c.startsBlock) << "gap " << c.gap;
    }
}

TEST(ReadingOrder, ParagraphBreaksAreGapsClearlyWiderThanTheLineSpacing) {
    // Lines 0.02 high, 0.004 apart within a paragraph (the lower-case lines show it), 0.015
    // between paragraphs: less than a block's gap, more than the spacing and 0.3 line heights.
    const std::vector<std::pair<std::string, double>> lines = {
        {"Grease a tin well with butter and", 0.015},
        {"dust it with a little flour.", 0.004},
        {"Beat the eggs and sugar until", 0.015},
        {"pale and fluffy.", 0.004},
        {"Fold in the flour.", 0.015},
        {"Bake for ten minutes, then", 0.015},
        {"leave to cool.", 0.004},
        {"Serve warm.", 0.0095},
    };
    std::vector<Box> boxes;
    double y = 0.1;
    for (const auto& [text, gap] : lines) {
        y += gap;
        boxes.push_back(box(text, 0.1, y, 0.8));
        y += 0.02;
    }
    const auto read = readingOrder(boxes);
    ASSERT_EQ(read.size(), lines.size());
    std::vector<bool> breaks;
    for (const document::TextLine& line : read)
        breaks.push_back(line.afterParagraphBreak);
    // 0.0095 is not clearly wider than the spacing: no break.
    EXPECT_EQ(breaks, (std::vector<bool>{true, false, true, false, true, true, false, false}));
    EXPECT_EQ(blockStartsOf(read),
              (std::vector<bool>{true, false, false, false, false, false, false, false}));

    // Without lines that run on in lower case, the closest gaps are the spacing.
    std::vector<Box> capitals;
    for (const Box& line : boxes)
        capitals.push_back(box("Line " + line.text, line.rect.x, line.rect.y, line.rect.width));
    std::vector<bool> capitalBreaks;
    for (const document::TextLine& line : readingOrder(capitals))
        capitalBreaks.push_back(line.afterParagraphBreak);
    EXPECT_EQ(capitalBreaks, breaks);

    // Too few lines to tell the spacing: blocks are the breaks.
    const auto few = readingOrder(
        {box("A", 0.1, 0.1, 0.8), box("B", 0.1, 0.135, 0.8), box("C", 0.1, 0.175, 0.8)});
    for (const document::TextLine& line : few)
        EXPECT_EQ(line.afterParagraphBreak, line.startsBlock) << line.text;
    EXPECT_EQ(blockStartsOf(few), (std::vector<bool>{true, false, true}));
}

TEST(ReadingOrder, IconsBeforeNumbersAreRemoved) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : {Case{"⏱ 25 min", "25 min"}, Case{"© Food Site", "© Food Site"},
                          Case{"®12 servings", "12 servings"},
                          Case{"Prep ◷  10 min, ⏲5 min", "Prep 10 min, 5 min"}, Case{"⊙ ", "⊙ "}}) {
        const auto lines = readingOrder({box(c.in, 0.1, 0.1, 0.3)});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.out);
    }
}

TEST(BlocksByGap, GapOfFiveTypicalHeightsStartsANewBlock) {
    const double h = 0.02;
    const auto blocks =
        blocksByGap({box("c", 0.1, 0.02 + 0.02 + 4.9 * h + 0.02 + 5.1 * h, 0.3),
                     box("a", 0.1, 0.02, 0.3), box("b", 0.1, 0.02 + 0.02 + 4.9 * h, 0.3)},
                    1, h);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].column, 1);
    ASSERT_EQ(blocks[0].boxes.size(), 2u);
    EXPECT_EQ(blocks[0].boxes[0].text, "a");
    EXPECT_EQ(blocks[0].boxes[1].text, "b");
    ASSERT_EQ(blocks[1].boxes.size(), 1u);
    EXPECT_EQ(blocks[1].boxes[0].text, "c");
}
