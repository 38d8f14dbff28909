#include "TextRepair.h"

#include <algorithm>
#include <map>
#include <utility>

namespace cuvo::document {

namespace TextRepair {

namespace {

// A bullet is a small mark at mid-height of its line: a disc or a square (solid), a ring, or a
// short dash. Sizes are shares of the line's height; smaller dots are full stops, lower-case
// letters stand taller.
constexpr double bulletMinimumHeight = 0.2;
constexpr double bulletMaximumHeight = 0.42;
constexpr double bulletMinimumAspect = 0.75;
constexpr double bulletMaximumAspect = 1.33;
// A sharp disc covers π/4 of its box; enlarged small type blurs it to little more than half.
// Letters of that size cover less, and so does a ring, whose middle is paper.
constexpr double bulletMinimumInk = 0.5;
constexpr double ringMinimumInk = 0.25;
// A middle dot ("Serves 4 · 30 min"): at least this share of the line's height, its centre
// between these shares of the line's height from its top.
constexpr double dotMinimumHeight = 0.06;
constexpr double dotHighestCentre = 0.35;
constexpr double dotLowestCentre = 0.68;
constexpr std::string_view middleDot = "·";
// A dash: flat and wide, solid.
constexpr double dashMaximumHeight = 0.12;
constexpr double dashMinimumAspect = 2.5;
constexpr double dashMaximumAspect = 8;
constexpr double dashMinimumInk = 0.7;
constexpr std::string_view dashes[] = {"-", "–", "—", "−"};
constexpr std::string_view bulletMisreadings[] = {"e", "o", "°", "*", "«", "»", ">", ">»",
                                                  "+", "¢", "©", "®", "·", "=", "~", "."};
constexpr double smallMarkHeight = 0.55; // of the line: no capital, no digit
// A bullet the engine took into the first word stands at least this many line heights before
// the word's first letter or digit.
constexpr double bulletGap = 0.15;
// A bullet the engine left out lies this many line heights at most before the first word.
constexpr double bulletSearchWidth = 2.5;

// Fractions are looked for in words of at most this many marks among the first words of a
// line, where amounts stand, and only in words that hold a digit or a sign the engine makes of
// a fraction.
constexpr std::size_t fractionWordsAtLineStart = 3;
constexpr std::size_t fractionWordMaximumSymbols = 4;
constexpr std::string_view fractionMisreadingSigns = "%/Y";
constexpr double fractionDigitMaximumHeight = 0.7; // of the tallest mark in the word
const std::map<std::pair<char, char>, std::string_view> vulgarFractions = {
    {{'1', '2'}, "½"}, {{'1', '4'}, "¼"}, {{'3', '4'}, "¾"}, {{'1', '3'}, "⅓"}, {{'2', '3'}, "⅔"},
    {{'1', '8'}, "⅛"}, {{'3', '8'}, "⅜"}, {{'5', '8'}, "⅝"}, {{'7', '8'}, "⅞"}};
constexpr std::string_view vulgarFractionCharacters[] = {"½", "¼", "¾", "⅓", "⅔",
                                                         "⅛", "⅜", "⅝", "⅞"};

// Inside a word the engine read, a gap is a space it missed when wider than this share of the
// line's typical gap between words; lines of fewer words go by a share of the line's height.
constexpr double missedSpace = 0.6;
// A vulgar fraction's glyph stands off its left neighbour by most of a space of its own: before
// one, only a gap of a whole space is a space.
constexpr double spaceBeforeFraction = 0.85 / missedSpace;
constexpr double missedSpaceOfHeight = 0.25;
constexpr std::size_t wordGapsNeeded = 2;

// A "g" hangs below the digits before it by at least this share of their height; a 9 does not.
constexpr double gramTail = 0.15;

// What the engine makes of a fraction it cannot read, which no amount is printed in: a word that
// starts with a sign, or is a letter or two that is no word.
constexpr std::string_view unreadFractionStarts[] = {"%", "¥", "Y%", "\\%", "'%", "’%", "“%"};
constexpr std::string_view unreadFractionWords[] = {"Y", "Ye", "Ys", "Yo"};

// Words of small capitals: at least this many letters, this share of them read as capitals.
constexpr std::size_t smallCapitalsWord = 4;
constexpr double smallCapitalsShare = 0.6;
// A line of no more than this many signs, none a letter or digit, is a speck of dirt or texture.
constexpr std::size_t noiseMarks = 2;

// The narrowest gap that is a space on this line.
double spaceWidth(const std::vector<Word>& words, const PixelBox& line) {
    std::vector<int> gaps;
    for (std::size_t i = 1; i < words.size(); ++i)
        if (words[i - 1].text != bullet)
            gaps.push_back(words[i].box.left - words[i - 1].box.right);
    if (gaps.size() < wordGapsNeeded)
        return missedSpaceOfHeight * line.height();
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return missedSpace * gaps[gaps.size() / 2];
}

bool isDigit(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isAsciiAlphanumeric(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

bool isLetter(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

bool isAmountPart(std::string_view text) {
    return isDigit(text) ||
           std::find(std::begin(vulgarFractionCharacters), std::end(vulgarFractionCharacters),
                     text) != std::end(vulgarFractionCharacters);
}

enum class MarkShape { other, round, dash, dot };

// What a small mark of `line` looks like: a list bullet's disc, square or ring, a dash, or
// anything else.
MarkShape shapeOf(const GreyImage& image, PixelBox box, const PixelBox& line) {
    // The engine's boxes are rough: judge the ink itself.
    const std::vector<PixelBox> marks = image.inkMarks(box);
    if (marks.empty() || line.height() <= 0)
        return MarkShape::other;
    box = marks.front();
    for (const PixelBox& mark : marks)
        box = box.united(mark);
    // A pixel either way: small marks are ragged.
    const double aspect = (box.width() + 1.0) / (box.height() + 1.0);
    const double height = static_cast<double>(box.height()) / line.height();
    const double ink = image.inkShare(box);
    const bool round = height >= bulletMinimumHeight && height <= bulletMaximumHeight &&
                       aspect >= bulletMinimumAspect && aspect <= bulletMaximumAspect;
    if (round && ink >= bulletMinimumInk)
        return MarkShape::round;
    if (round && ink >= ringMinimumInk) {
        // A ring has paper in its middle.
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        return image.isInk(cx, cy) ? MarkShape::other : MarkShape::round;
    }
    // A middle dot: smaller than a bullet, round and solid, and at mid-height where a full stop
    // sits on the baseline.
    const double middle = ((box.top + box.bottom) / 2.0 - line.top) / line.height();
    if (height >= dotMinimumHeight && height < bulletMinimumHeight &&
        aspect >= bulletMinimumAspect && aspect <= bulletMaximumAspect && ink >= bulletMinimumInk &&
        middle >= dotHighestCentre && middle <= dotLowestCentre)
        return MarkShape::dot;
    const bool dash = height <= dashMaximumHeight && aspect >= dashMinimumAspect &&
                      aspect <= dashMaximumAspect && ink >= dashMinimumInk &&
                      box.top > line.top + line.height() / 4 &&
                      box.bottom < line.bottom - line.height() / 5;
    return dash ? MarkShape::dash : MarkShape::other;
}

// A list's bullet at the start of a line: any bullet's shape, or a dash.
bool looksLikeBullet(const GreyImage& image, PixelBox box, const PixelBox& line) {
    const MarkShape shape = shapeOf(image, box, line);
    return shape == MarkShape::round || shape == MarkShape::dash;
}

// What the engine makes of a bullet or a dot between words: a sign, or a letter that is no word
// there ("e", "o"), never a word ("a", "I") or a digit.
bool isMisreadMark(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return isAsciiAlphanumeric(std::string_view(&c, 1)); }) ||
           std::find(std::begin(bulletMisreadings), std::end(bulletMisreadings), text) !=
               std::end(bulletMisreadings);
}

// The first mark of `word` stands apart from the letters and digits after it by a gap, as a
// bullet does; the letters of a word touch or nearly so.
bool standsApart(const Word& word, const PixelBox& line) {
    const auto next = std::find_if(word.symbols.begin() + 1, word.symbols.end(),
                                   [](const Symbol& s) { return isAsciiAlphanumeric(s.text); });
    return next == word.symbols.end() ||
           next->box.left - word.symbols.front().box.right >= bulletGap * line.height();
}

Word wordOf(std::vector<Symbol> symbols) {
    Word word;
    word.box = symbols.front().box;
    for (const Symbol& s : symbols) {
        word.box = word.box.united(s.box);
        word.text += s.text;
    }
    word.symbols = std::move(symbols);
    return word;
}

Word bulletWord(const PixelBox& box) {
    return Word{{Symbol{std::string(bullet), box}}, box, std::string(bullet)};
}

// The reading of a fraction drawn in `word`, with the whole digits and a bullet printed before
// it in the same word.
std::optional<std::string> fractionReading(const GreyImage& image, const Word& word,
                                           const PixelBox& line, double space,
                                           const DigitReader& readDigit, unsigned char level) {
    const std::vector<PixelBox> marks = image.inkMarks(word.box, level);
    if (marks.size() < 2)
        return std::nullopt;
    int tallest = 0, inkTop = word.box.bottom, inkBottom = word.box.top;
    for (const PixelBox& mark : marks) {
        tallest = std::max(tallest, mark.height());
        inkTop = std::min(inkTop, mark.top);
        inkBottom = std::max(inkBottom, mark.bottom);
    }
    const double middle = (inkTop + inkBottom) / 2.0;
    const auto isSmall = [&](const PixelBox& m) {
        return m.height() <= fractionDigitMaximumHeight * tallest && m.height() >= 3;
    };
    // A raised small mark, then a lowered one to its right.
    for (std::size_t n = 0; n < marks.size(); ++n) {
        const PixelBox& numerator = marks[n];
        if (!isSmall(numerator) || (numerator.top + numerator.bottom) / 2.0 >= middle)
            continue;
        for (std::size_t d = n + 1; d < marks.size(); ++d) {
            const PixelBox& denominator = marks[d];
            if (!isSmall(denominator) || (denominator.top + denominator.bottom) / 2.0 <= middle ||
                denominator.left <= numerator.left)
                continue;
            const auto digits = readDigit(numerator, denominator, level);
            if (!digits)
                return std::nullopt;
            const auto fraction = vulgarFractions.find(*digits);
            if (fraction == vulgarFractions.end())
                return std::nullopt;
            // A list bullet the engine took into the word, and whole digits printed before the
            // fraction (full-height marks; the engine's boxes for them are too rough to go by),
            // stay.
            std::string reading;
            std::size_t wholeDigits = 0;
            std::optional<int> wholeRight;
            for (std::size_t b = 0; b < n; ++b) {
                if (looksLikeBullet(image, marks[b], line)) {
                    reading = std::string(bullet) + " ";
                } else if (!isSmall(marks[b])) {
                    ++wholeDigits;
                    wholeRight = marks[b].right;
                }
            }
            for (const Symbol& symbol : word.symbols) {
                if (wholeDigits == 0 || !isDigit(symbol.text))
                    break;
                reading += symbol.text;
                --wholeDigits;
            }
            // "1 ½" and "1½" are both printed: the page's gap tells.
            if (wholeRight && numerator.left - *wholeRight > spaceBeforeFraction * space)
                reading += ' ';
            // What the engine read after the fraction's marks (a unit glued to it) stays.
            std::string after;
            for (const Symbol& symbol : word.symbols)
                if (symbol.box.left > denominator.right && isLetter(symbol.text))
                    after += symbol.text;
            return reading + std::string(fraction->second) + (after.empty() ? "" : " " + after);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool mayHoldFraction(const Word& word) {
    if (word.symbols.empty() || word.symbols.size() > fractionWordMaximumSymbols)
        return false;
    return std::any_of(word.text.begin(), word.text.end(),
                       [](char c) {
                           return (c >= '0' && c <= '9') ||
                                  fractionMisreadingSigns.find(c) != std::string_view::npos ||
                                  static_cast<unsigned char>(c) >= 0x80;
                       }) &&
           !std::any_of(std::begin(vulgarFractionCharacters), std::end(vulgarFractionCharacters),
                        [&](std::string_view f) { return word.text.find(f) != std::string::npos; });
}

bool startsWithAmount(const Word& word) {
    return !word.symbols.empty() && isAmountPart(word.symbols.front().text);
}

} // namespace

void repairBullets(const GreyImage& image, std::vector<Word>& words, const PixelBox& line) {
    if (words.empty())
        return;
    // A bullet or a middle dot between words ("Site • By Author", "Serves 4 · 30 min") stands
    // alone as a word of one mark. A dash there is a dash ("Low-calorie option - Spritz with
    // spray"): only a line's first mark is a list's dash.
    for (std::size_t i = 1; i < words.size(); ++i) {
        Word& word = words[i];
        if (word.symbols.size() != 1 || word.text == bullet || word.text == middleDot ||
            !isMisreadMark(word.text))
            continue;
        const MarkShape shape = shapeOf(image, word.symbols[0].box, line);
        if (shape == MarkShape::round || shape == MarkShape::dot) {
            word.text = shape == MarkShape::round ? bullet : middleDot;
            word.symbols[0].text = word.text;
        }
    }
    Word& first = words.front();
    if (first.text == bullet || first.symbols.empty())
        return;
    // A bullet the engine did not see at all: a lone mark just before the first word.
    const int lineHeight = line.height();
    const PixelBox before{first.box.left - static_cast<int>(bulletSearchWidth * lineHeight),
                          line.top, first.box.left - 1, line.bottom};
    if (const std::vector<PixelBox> marks = image.inkMarks(before);
        !marks.empty() && looksLikeBullet(image, marks.back(), line) &&
        marks.back().right < first.box.left) {
        words.insert(words.begin(), bulletWord(marks.back()));
        return;
    }
    if (words.size() < 2)
        return;
    // A dash alone before the words of a line is a list's dash, read as whichever dash; a small
    // mark alone read as a sign or a letter that is no word is a blurred bullet.
    if (std::find(std::begin(dashes), std::end(dashes), first.text) != std::end(dashes) ||
        (std::find(std::begin(bulletMisreadings), std::end(bulletMisreadings), first.text) !=
             std::end(bulletMisreadings) &&
         first.box.height() <= smallMarkHeight * line.height())) {
        first = bulletWord(first.box);
        return;
    }
    // The engine may also cut one bullet into two signs ("*«"): then the word as a whole is it.
    const bool wholeWordIsBullet =
        std::none_of(first.symbols.begin(), first.symbols.end(),
                     [](const Symbol& s) { return isAsciiAlphanumeric(s.text); }) &&
        looksLikeBullet(image, first.box, line);
    if (wholeWordIsBullet) {
        first.symbols.resize(1);
    } else if (!isMisreadMark(first.symbols.front().text) ||
               !looksLikeBullet(image, first.symbols.front().box, line) ||
               !standsApart(first, line)) {
        // The first letter of a word ("of", "each" at the start of a wrapped line, blurred
        // round in a photo) is no bullet.
        return;
    }
    // Signs the engine glued to the bullet are pieces of it when they start within it; what
    // starts beyond it (a number, a fraction) is a word of its own.
    const int bulletRight = first.symbols.front().box.right;
    std::vector<Symbol> rest;
    for (std::size_t i = 1; i < first.symbols.size(); ++i)
        if (first.symbols[i].box.left >= bulletRight || isAsciiAlphanumeric(first.symbols[i].text))
            rest.push_back(first.symbols[i]);
    first = bulletWord(first.symbols.front().box);
    if (!rest.empty())
        words.insert(words.begin() + 1, wordOf(std::move(rest)));
}

void repairFractions(const GreyImage& image, std::vector<Word>& words, const PixelBox& line,
                     const DigitReader& readDigit) {
    const double space = spaceWidth(words, line);
    std::size_t amountWords = 0;
    for (Word& word : words) {
        if (word.text == bullet)
            continue;
        if (amountWords++ == fractionWordsAtLineStart)
            break;
        if (!mayHoldFraction(word))
            continue;
        // Sharp type at the usual ink level; blurred type (a photo) at the cores of its strokes,
        // where blur has not joined the digits to the slash.
        auto fraction = fractionReading(image, word, line, space, readDigit, GreyImage::inkLevel);
        if (!fraction)
            fraction =
                fractionReading(image, word, line, space, readDigit, image.coreInkLevel(word.box));
        if (fraction)
            word.text = *fraction;
    }
}

void repairGrams(std::vector<Word>& words) {
    std::size_t first = 0;
    while (first < words.size() && words[first].text == bullet)
        ++first;
    if (first >= words.size() || !startsWithAmount(words[first]))
        return;
    // "2509": all digits, the last hanging below the others like a "g".
    Word& amount = words[first];
    if (amount.symbols.size() >= 2 && isDigit(amount.text) && amount.text.back() == '9') {
        const PixelBox& last = amount.symbols.back().box;
        const PixelBox& before = amount.symbols[amount.symbols.size() - 2].box;
        if (last.bottom - before.bottom > gramTail * before.height()) {
            amount.text.back() = 'g';
            amount.symbols.back().text = "g";
        }
    }
}

void repairSmallCapitals(std::vector<Word>& words) {
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    for (Word& word : words) {
        const auto upper = std::count_if(word.text.begin(), word.text.end(), isUpper);
        const auto lower = std::count_if(word.text.begin(), word.text.end(), isLower);
        // "DirRECTIONS": mostly capitals, first and last, with small ones read as lower case.
        if (lower == 0 || static_cast<std::size_t>(upper + lower) < smallCapitalsWord ||
            static_cast<double>(upper) < smallCapitalsShare * static_cast<double>(upper + lower) ||
            !isUpper(word.text.front()) || !isUpper(word.text.back()))
            continue;
        for (char& c : word.text)
            if (isLower(c))
                c = static_cast<char>(c - 'a' + 'A');
    }
}

bool isNoise(const std::vector<Word>& words) {
    std::size_t marks = 0;
    for (const Word& word : words)
        for (const Symbol& symbol : word.symbols) {
            if (isAsciiAlphanumeric(symbol.text) || symbol.text == bullet)
                return false;
            ++marks;
        }
    return marks <= noiseMarks;
}

bool amountInDoubt(const std::vector<Word>& words) {
    const auto first = std::find_if(words.begin(), words.end(),
                                    [](const Word& word) { return word.text != bullet; });
    if (first == words.end())
        return false;
    return std::any_of(std::begin(unreadFractionStarts), std::end(unreadFractionStarts),
                       [&](std::string_view sign) { return first->text.starts_with(sign); }) ||
           std::find(std::begin(unreadFractionWords), std::end(unreadFractionWords), first->text) !=
               std::end(unreadFractionWords);
}

void separateAmounts(std::vector<Word>& words, const PixelBox& line) {
    const double space = spaceWidth(words, line);
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::vector<Symbol>& symbols = words[w].symbols;
        for (std::size_t i = 1; i < symbols.size(); ++i) {
            if (!isAmountPart(symbols[i - 1].text) || !isLetter(symbols[i].text) ||
                symbols[i].box.left - symbols[i - 1].box.right <= space)
                continue;
            // The symbols no longer match a text the fraction repair rewrote: leave it be.
            std::string joined;
            for (const Symbol& s : symbols)
                joined += s.text;
            if (joined != words[w].text)
                break;
            std::vector<Symbol> tail(symbols.begin() + static_cast<std::ptrdiff_t>(i),
                                     symbols.end());
            std::vector<Symbol> head(symbols.begin(),
                                     symbols.begin() + static_cast<std::ptrdiff_t>(i));
            words[w] = wordOf(std::move(head));
            words.insert(words.begin() + static_cast<std::ptrdiff_t>(w) + 1,
                         wordOf(std::move(tail)));
            break;
        }
    }
}

} // namespace TextRepair

} // namespace cuvo::document
