#pragma once

// What the recognition engine reads wrong in recipes, put right by looking at the ink: list
// bullets (the English model has no "•" and reads them as a letter, a sign, or not at all),
// vulgar fractions (no "½" either: read as "%", "Y%", "¥s", "34" and the like), the tail of a
// gram's "g", and an amount run into its unit ("1tsp") where the page has a space.

#include "GreyImage.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cuvo::document {

namespace TextRepair {

struct Symbol {
    std::string text;
    PixelBox box;
};

struct Word {
    std::vector<Symbol> symbols;
    PixelBox box;
    std::string text;
};

inline constexpr std::string_view bullet = "•";

// Reads the two digits of a fraction, the numerator drawn in the first box of the picture and the
// denominator in the second (ink darker than `level`), if they are digits.
using DigitReader = std::function<std::optional<std::pair<char, char>>(
    const PixelBox&, const PixelBox&, unsigned char level)>;

// The words of one line (`line` its box), the list bullet it starts with (a dash there too), and
// bullets and middle dots between words ("Site • By Author", "Serves 4 · 30 min") that the engine
// read as a sign or a letter that is no word, read as "•" and "·"; a bullet the engine left out
// is put back. A dash between words stays a dash, and a word stays a word.
void repairBullets(const GreyImage& image, std::vector<Word>& words, const PixelBox& line);

// Words near the start of the line that hold a vulgar fraction, read again from their shape: a
// small raised digit and a small lowered one, each read by `readDigit`.
void repairFractions(const GreyImage& image, std::vector<Word>& words, const PixelBox& line,
                     const DigitReader& readDigit);

// The "g" of grams after an amount at the start of a line read as a 9 ("2509"), told by its tail
// below the line. (What the text alone tells of amounts, the structuring layer puts right, where
// it knows an ingredient line from a step.)
void repairGrams(std::vector<Word>& words);

// Words set in small capitals, read as a mix of capitals and lower case ("DirRECTIONS"), in
// capitals.
void repairSmallCapitals(std::vector<Word>& words);

// A line of a sign or two and nothing else: dirt, texture, a bullet the engine took for a line.
bool isNoise(const std::vector<Word>& words);

// Whether the amount the line starts with is in doubt after the repairs: the engine read signs
// there that no amount is printed in ("%" or "Ye" for a fraction it could not read).
bool amountInDoubt(const std::vector<Word>& words);

// A number run into the word after it ("1tsp") split where the page shows a space's width.
void separateAmounts(std::vector<Word>& words, const PixelBox& line);

} // namespace TextRepair

} // namespace cuvo::document
