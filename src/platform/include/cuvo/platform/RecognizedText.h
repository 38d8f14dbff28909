#pragma once

// What text recognition read in a picture, as the engine gives it: blocks, their lines, the
// lines' words and the words' marks, each with its box in the picture's pixels.

#include "cuvo/platform/PixelBox.h"

#include <optional>
#include <string>
#include <vector>

namespace cuvo::platform {

// One mark: a letter, a digit or a sign, in UTF-8, without line terminators.
struct RecognizedSymbol {
    std::string text;
    PixelBox box;
};

struct RecognizedWord {
    PixelBox box;
    std::vector<RecognizedSymbol> symbols;
};

// The line that the letters of a text line stand on, through (x1, y1) and (x2, y2).
struct TextBaseline {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct RecognizedLine {
    PixelBox box;
    bool startsParagraph = false;
    std::optional<TextBaseline> baseline;
    // The size of the line's type as the engine measured it, in pixels: `rowHeight` is the
    // x-height with the ascenders above it and the descenders below it, `descenders` how far they
    // reach below the baseline (negative), `ascenders` how far above the x-height.
    float rowHeight = 0;
    float descenders = 0;
    float ascenders = 0;
    std::vector<RecognizedWord> words;
};

struct RecognizedBlock {
    // A region the engine took for a picture, not for text.
    bool isPicture = false;
    std::vector<RecognizedLine> lines;
};

struct RecognizedText {
    std::vector<RecognizedBlock> blocks;
    // The engine's mean confidence in the words, from 0 to 100.
    int meanConfidence = 0;
};

} // namespace cuvo::platform
