#pragma once

// Optical character recognition over Tesseract (English), line by line. One recogniser loads the
// language model once and then reads any number of bitmaps; make one per import, not per page.

#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/Rect.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cuvo::platform {

// One line of recognised text. `rect` is normalised to the bitmap: fractions of its width and
// height, origin top-left, y down.
struct RecognizedLine {
    std::string text;
    Rect rect;
};

// What a picture says: its lines, and how it was turned to read them.
struct RecognizedPage {
    std::vector<RecognizedLine> lines;
    // Clockwise right angles the picture was turned to stand upright (a photo taken sideways
    // without a note of it); the lines' rectangles are relative to the turned picture.
    int quarterTurns = 0;
};

// The engine could not start or could not read an image, or the reading was cancelled.
class TextRecognitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextRecognizer {
public:
    // Loads the English model. Throws TextRecognitionError when it cannot be loaded.
    TextRecognizer();
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // The text lines of `image` in the engine's order, lines of picture regions left out. Each
    // text is as the engine read it, without the engine's line terminator, and with list bullets
    // and fractions it is known to misread put back as printed. Light type on dark is read as
    // well as dark on light; a tilted picture is straightened, and one lying on its side or upside
    // down is turned upright, before it is read. Tall pictures are read in two bands at once.
    // `pixelsPerInch` is the image's resolution (for a rendered page: 72 times its pixels per
    // point), 0 when it is not known (the engine then estimates it from the size of the type).
    // Throws TextRecognitionError when the engine fails, or when the calling thread's cancellation
    // flag (Cancellation::Scope) is set while it reads.
    RecognizedPage recognize(const Bitmap& image, int pixelsPerInch = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cuvo::platform
