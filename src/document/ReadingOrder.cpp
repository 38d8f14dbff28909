#include "cuvo/document/ReadingOrder.h"

#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <optional>

namespace cuvo::document {

namespace ReadingOrder {
namespace {

// Column split candidates, as fractions of the page width: 0.25 to 0.75 in steps of 0.01.
constexpr double splitStart = 0.25;
constexpr double splitStep = 0.01;
constexpr int splitCandidates = 51;
// A split needs this many boxes wholly on each side.
constexpr int minimumBoxesPerColumn = 3;
// Each box crossing a split costs this many boxes of score.
constexpr int straddlePenalty = 3;
// Multiples of the page's typical line height.
constexpr double blockGap = 5.0;          // a gap this wide ends a block of a column
constexpr double columnOrderWindow = 3.0; // a left block starting less than this below a right
                                          // block is read before it
constexpr double lineBreakGap = 0.9;      // a wider gap before a line starts a block
constexpr double backJump = 1.0;          // a jump back up the page by more starts a block
// The page's line spacing is the gap before lines that start in lower case, which plainly run on
// from the line before: the median of at least this many such gaps. Without them, it is the gap
// that a quarter of all gaps are narrower than (a list's lines are set as close as a paragraph's,
// or further apart), of at least this many. Only gaps in this range of typical heights count
// (outside it, a column or a picture came between), and only between lines of body type (within
// these shares of the typical height; a title's lines are set closer for their size).
constexpr std::size_t spacingSamplesNeeded = 3;
constexpr double spacingQuantile = 0.25;
constexpr std::size_t quantileSamplesNeeded = 4;
constexpr double spacingLowest = -0.25;
constexpr double spacingHighest = 1.5;
constexpr double bodyLowest = 0.75;
constexpr double bodyHighest = 1.3;
// A paragraph break is a gap at least this many typical heights wider than the line spacing
// (a printed page's text sets paragraphs apart by less than twice its spacing).
constexpr double paragraphGapMargin = 0.3;
// relativeHeight never divides by less than this.
constexpr double heightFloor = 0.0001;

// An icon that the PDF or OCR puts in front of a time or a quantity (a clock, a stopwatch, or
// what OCR makes of them) goes; the number stays.
constexpr std::string_view iconBeforeNumberPattern = "[©®⊙◷⏱⏲]\\s*(?=\\d)";
const platform::LazyRegex iconBeforeNumber{iconBeforeNumberPattern};

double top(const Box& box) {
    return box.rect.minY();
}
double bottom(const Box& box) {
    return box.rect.maxY();
}
double top(const Block& block) {
    return top(block.boxes.front());
}

double typicalHeightOf(const std::vector<Box>& boxes) {
    std::vector<double> heights;
    heights.reserve(boxes.size());
    for (const Box& box : boxes)
        heights.push_back(box.rect.height);
    std::sort(heights.begin(), heights.end());
    return heights[heights.size() / 2];
}

// The position of the vertical split between two columns, or nothing for a one-column page.
std::optional<double> columnSplit(const std::vector<Box>& boxes) {
    const int count = static_cast<int>(boxes.size());
    std::optional<double> split;
    int bestScore = 0;
    for (int k = 0; k < splitCandidates; ++k) {
        const double x = splitStart + k * splitStep;
        int left = 0;
        int right = 0;
        for (const Box& box : boxes) {
            if (box.rect.maxX() < x)
                ++left;
            else if (box.rect.minX() > x)
                ++right;
        }
        const int straddling = count - left - right;
        const int score = std::min(left, right) - straddlePenalty * straddling;
        if (left >= minimumBoxesPerColumn && right >= minimumBoxesPerColumn && score > bestScore) {
            bestScore = score;
            split = x;
        }
    }
    return split;
}

std::vector<Box> sortedByTop(std::vector<Box> boxes) {
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const Box& a, const Box& b) { return top(a) < top(b); });
    return boxes;
}

bool startsInLowerCase(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const char32_t c = platform::Text::nextCodePoint(text, position);
        if (!platform::Text::isWhitespace(c))
            return platform::Text::isLowercaseLetter(c);
    }
    return false;
}

double nthSmallest(std::vector<double>& values, std::size_t n) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n), values.end());
    return values[n];
}

// The gap between lines of one paragraph on this page, in page coordinates; nothing when too few
// lines show it.
std::optional<double> lineSpacing(const std::vector<Box>& ordered, double h) {
    const auto isBody = [h](const Box& box) {
        return box.rect.height >= bodyLowest * h && box.rect.height <= bodyHighest * h;
    };
    std::vector<double> runningOn, all;
    for (std::size_t k = 1; k < ordered.size(); ++k) {
        const double gap = top(ordered[k]) - bottom(ordered[k - 1]);
        if (gap < spacingLowest * h || gap > spacingHighest * h || !isBody(ordered[k]) ||
            !isBody(ordered[k - 1]))
            continue;
        all.push_back(gap);
        if (startsInLowerCase(ordered[k].text))
            runningOn.push_back(gap);
    }
    if (runningOn.size() >= spacingSamplesNeeded)
        return nthSmallest(runningOn, runningOn.size() / 2);
    if (all.size() >= quantileSamplesNeeded)
        return nthSmallest(
            all, static_cast<std::size_t>(spacingQuantile * static_cast<double>(all.size())));
    return std::nullopt;
}

// The page's blocks in reading order: left, right and spanning ones by their tops.
std::vector<Block> twoColumnOrder(const std::vector<Box>& boxes, double split, double h) {
    std::vector<Box> left, right, spanning;
    for (const Box& box : boxes) {
        if (box.rect.maxX() < split)
            left.push_back(box);
        else if (box.rect.minX() > split)
            right.push_back(box);
        else
            spanning.push_back(box);
    }
    std::vector<Block> blocks = blocksByGap(left, 0, h);
    for (Block& block : blocksByGap(right, 1, h))
        blocks.push_back(std::move(block));
    for (Box& box : spanning)
        blocks.push_back(Block{-1, {std::move(box)}});

    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block& a, const Block& b) { return top(a) < top(b); });

    // A left-column block goes before a right-column block that starts less than a few lines
    // above it. Spanning blocks stay where they are and nothing moves across them.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
            const Block& a = blocks[i];
            const Block& b = blocks[i + 1];
            if (top(b) - top(a) < columnOrderWindow * h && b.column >= 0 && b.column < a.column) {
                std::swap(blocks[i], blocks[i + 1]);
                swapped = true;
            }
        }
    }

    return blocks;
}

} // namespace

std::vector<Block> blocksByGap(const std::vector<Box>& boxes, int column, double typicalHeight) {
    std::vector<Block> blocks;
    for (Box& box : sortedByTop(boxes)) {
        if (!blocks.empty() &&
            top(box) - bottom(blocks.back().boxes.back()) < blockGap * typicalHeight) {
            blocks.back().boxes.push_back(std::move(box));
        } else {
            blocks.push_back(Block{column, {std::move(box)}});
        }
    }
    return blocks;
}

std::vector<TextLine> readingOrder(const std::vector<Box>& boxes) {
    if (boxes.empty())
        return {};
    const double h = typicalHeightOf(boxes);
    const std::optional<double> split = columnSplit(boxes);
    std::vector<Box> ordered;
    std::vector<int> columns; // of the ordered boxes
    if (split) {
        for (Block& block : twoColumnOrder(boxes, *split, h))
            for (Box& box : block.boxes) {
                ordered.push_back(std::move(box));
                columns.push_back(block.column);
            }
    } else {
        ordered = sortedByTop(boxes);
        columns.assign(ordered.size(), -1);
    }

    const std::optional<double> spacing = lineSpacing(ordered, h);
    const double divisor = h > heightFloor ? h : heightFloor;
    std::vector<TextLine> lines;
    lines.reserve(ordered.size());
    for (std::size_t k = 0; k < ordered.size(); ++k) {
        const Box& box = ordered[k];
        TextLine line;
        line.text = iconBeforeNumber().replacingAll(box.text, "");
        line.relativeHeight = box.rect.height / divisor;
        line.uncertainAmount = box.uncertainAmount;
        line.column = columns[k];
        if (k == 0) {
            line.startsBlock = true;
            line.afterParagraphBreak = true;
        } else {
            const double gap = top(box) - bottom(ordered[k - 1]);
            const bool jumpsBack = gap < -backJump * h;
            line.startsBlock = gap > lineBreakGap * h || jumpsBack;
            // Without a line spacing to go by, a block is the best guess of a paragraph.
            line.afterParagraphBreak =
                spacing ? jumpsBack || gap > *spacing + paragraphGapMargin * h : line.startsBlock;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace ReadingOrder

} // namespace cuvo::document
