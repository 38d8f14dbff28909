#pragma once

// The text of a picture (a screenshot, a photo of a page, a scanned page), line by line, read by
// text recognition in English. One reader loads the language model once and then reads any
// number of pictures; make one per import, not per page.

#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/Rect.h"

#include <memory>
#include <string>
#include <vector>

namespace cuvo::document {

class PictureTextReader {
public:
    // One line of text. `rect` is normalised to the picture: fractions of its width and height,
    // origin top-left, y down.
    struct Line {
        std::string text;
        platform::Rect rect;
        // The amount the line starts with may be read wrong: its glyphs and the engine disagree,
        // and neither is sure.
        bool uncertainAmount = false;
    };

    // What a picture says: its lines, and how it was turned to read them.
    struct Result {
        std::vector<Line> lines;
        // Clockwise right angles the picture was turned to stand upright (a photo taken sideways
        // without a note of it); the lines' rectangles are relative to the turned picture.
        int quarterTurns = 0;
    };

    // Loads the English model. Throws platform::TextRecognitionError when it cannot be loaded.
    PictureTextReader();
    ~PictureTextReader();
    PictureTextReader(const PictureTextReader&) = delete;
    PictureTextReader& operator=(const PictureTextReader&) = delete;

    // The text lines of `image` in the engine's order, lines of picture regions left out. Each
    // text is as the engine read it, without the engine's line terminator, and with list bullets
    // and fractions it is known to misread put back as printed. Light type on dark is read as
    // well as dark on light; a tilted picture is straightened, and one lying on its side or upside
    // down is turned upright, before it is read. Tall pictures are read in two bands at once.
    // `pixelsPerInch` is the image's resolution (for a rendered page: 72 times its pixels per
    // point), 0 when it is not known (the engine then estimates it from the size of the type).
    // Throws platform::TextRecognitionError when the engine fails, or when the calling thread's
    // cancellation flag (platform::Cancellation::Scope) is set while it reads.
    Result read(const platform::Bitmap& image, int pixelsPerInch = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cuvo::document
