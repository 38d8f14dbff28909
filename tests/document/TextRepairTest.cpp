#include "TextRepair.h"

#include <gtest/gtest.h>

using namespace cuvo;

using document::TextRepair::Symbol;
using document::TextRepair::Word;
using platform::PixelBox;

namespace {

// A line of words as the engine gives them: each word's marks 10 pixels wide with 2 pixels
// between them, words 12 pixels apart, on a line 40 pixels high. A "|" inside a word stands for
// a space-wide gap the engine did not see.
std::vector<Word> wordsOf(const std::vector<std::string>& texts) {
    std::vector<Word> words;
    int x = 0;
    for (const std::string& text : texts) {
        Word word;
        word.box = {x, 10, x, 30};
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == '|') {
                x += 12;
                ++i;
                continue;
            }
            // One UTF-8 character per mark.
            std::size_t length = 1;
            while (i + length < text.size() && (text[i + length] & 0xC0) == 0x80)
                ++length;
            const std::string mark = text.substr(i, length);
            word.symbols.push_back(Symbol{mark, {x, 10, x + 10, 30}});
            word.text += mark;
            word.box.right = x + 10;
            x += 12;
            i += length;
        }
        words.push_back(word);
        x += 12;
    }
    return words;
}

std::string textOf(const std::vector<Word>& words) {
    std::string text;
    for (const Word& word : words)
        text += (text.empty() ? "" : " ") + word.text;
    return text;
}

const PixelBox line{0, 5, 400, 45};

} // namespace

TEST(TextRepair, WordsTheEngineMisreadsInRecipesArePutRight) {
    struct Case {
        std::vector<std::string> read;
        std::string expected;
    };
    const Case cases[] = {
        // Small capitals read half as lower case.
        {{"DiRECTIONS"}, "DIRECTIONS"},
        {{"INGReDIENTS"}, "INGREDIENTS"},
        {{"PhD"}, "PhD"},
        {{"Directions"}, "Directions"},
        {{"iPHONE", "PDFs"}, "iPHONE PDFs"},
        // An amount run into its unit with a space's gap between; "200g" is printed so.
        {{"2|celery", "sticks"}, "2 celery sticks"},
        {{"200g", "butter"}, "200g butter"},
    };
    for (const Case& c : cases) {
        std::vector<Word> words = wordsOf(c.read);
        document::TextRepair::separateAmounts(words, line);
        document::TextRepair::repairGrams(words);
        document::TextRepair::repairSmallCapitals(words);
        EXPECT_EQ(textOf(words), c.expected);
    }
}

TEST(TextRepair, LinesOfASignOrTwoAreNoise) {
    EXPECT_TRUE(document::TextRepair::isNoise(wordsOf({"."})));
    EXPECT_TRUE(document::TextRepair::isNoise(wordsOf({"*", "'"})));
    EXPECT_FALSE(document::TextRepair::isNoise(wordsOf({"•"})));
    EXPECT_FALSE(document::TextRepair::isNoise(wordsOf({"4"})));
    EXPECT_FALSE(document::TextRepair::isNoise(wordsOf({"—", "—", "—"})));
}

TEST(TextRepair, DashesAndBlurredMarksBeforeAListLineAreBullets) {
    // A picture of plain paper: the decision goes by the reading and the mark's size alone.
    const document::GreyImage paper{{400, 50, std::vector<std::uint8_t>(400 * 50, 255)}};
    struct Case {
        std::vector<std::string> read;
        std::string expected;
    };
    const Case cases[] = {
        {{"—", "2", "eggs"}, "• 2 eggs"},
        {{"–", "150ml", "milk"}, "• 150ml milk"},
        {{"e", "150g", "flour"}, "• 150g flour"},
        {{"°", "1", "lemon"}, "• 1 lemon"},
        {{"—"}, "—"},
        {{"A", "handful", "of", "basil"}, "A handful of basil"},
    };
    for (const Case& c : cases) {
        std::vector<Word> words = wordsOf(c.read);
        document::TextRepair::repairBullets(paper, words, line);
        EXPECT_EQ(textOf(words), c.expected);
    }
}

TEST(TextRepair, OnlyRoundMarksBetweenWordsAreBulletsOrDots) {
    // The picture shows a dash, a disc, or a small dot at mid-height or on the baseline where the
    // first mark of one word of the line stands.
    enum class Mark { dash, disc, middleDot, fullStop };
    struct Case {
        std::vector<std::string> read;
        std::size_t markedWord;
        Mark mark;
        std::string expected;
    };
    const Case cases[] = {
        {{"Low-calorie", "option", "-", "Spritz"}, 2, Mark::dash, "Low-calorie option - Spritz"},
        {{"Serves", "4", "–", "30", "min"}, 2, Mark::dash, "Serves 4 – 30 min"},
        {{"Site", "e", "By", "Ada"}, 1, Mark::disc, "Site • By Ada"},
        {{"Site", "-", "By", "Ada"}, 1, Mark::disc, "Site • By Ada"},
        {{"–", "2", "eggs"}, 0, Mark::dash, "• 2 eggs"},
        // A word is no bullet, however round it looks in a blurred photo, nor is the first
        // letter of one; a bullet the engine took into the word stands apart from it.
        {{"line", "a", "tin"}, 1, Mark::disc, "line a tin"},
        {{"of", "a", "spoon"}, 0, Mark::disc, "of a spoon"},
        {{"each", "addition"}, 0, Mark::disc, "each addition"},
        {{"e|150g", "flour"}, 0, Mark::disc, "• 150g flour"},
        {{"Serves", "4", ":", "30", "min"}, 2, Mark::middleDot, "Serves 4 · 30 min"},
        {{"By", "Ada", "«", "Serves", "4"}, 2, Mark::middleDot, "By Ada · Serves 4"},
        {{"Serves", "4", ".", "30", "min"}, 2, Mark::fullStop, "Serves 4 . 30 min"},
    };
    for (const Case& c : cases) {
        std::vector<Word> words = wordsOf(c.read);
        document::GreyImage picture{{400, 50, std::vector<std::uint8_t>(400 * 50, 255)}};
        const PixelBox& box = words[c.markedWord].symbols.front().box;
        // The line is 40 pixels high from y = 5. A dash: flat, at mid-height; a disc (drawn
        // square): a quarter of the line's height; dots a tenth of it.
        struct Ink {
            int top, bottom, left, right;
        };
        const Ink ink = c.mark == Mark::dash        ? Ink{24, 26, box.left, box.right}
                        : c.mark == Mark::disc      ? Ink{20, 30, box.left, box.right}
                        : c.mark == Mark::middleDot ? Ink{22, 25, box.left + 3, box.left + 6}
                                                    : Ink{31, 34, box.left + 3, box.left + 6};
        for (int y = ink.top; y <= ink.bottom; ++y)
            for (int x = ink.left; x <= ink.right; ++x)
                picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = 0;
        document::TextRepair::repairBullets(picture, words, line);
        EXPECT_EQ(textOf(words), c.expected);
    }
}

TEST(TextRepair, AnAmountReadAsSignsNoAmountIsPrintedInIsInDoubt) {
    const struct Case {
        std::vector<std::string> read;
        bool inDoubt;
    } cases[] = {
        {{"%", "cup", "milk"}, true},
        {{"•", "¥", "large", "egg"}, true},
        {{"%cup", "flour"}, true},
        {{"Ye", "tsp", "salt"}, true},
        {{"½", "cup", "milk"}, false},
        {{"1", "cup", "rice"}, false},
        {{"Yeast"}, false},
        {{"Yogurt", "to", "serve"}, false},
        {{"A", "pinch"}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(document::TextRepair::amountInDoubt(wordsOf(c.read)), c.inDoubt)
            << textOf(wordsOf(c.read));
}
