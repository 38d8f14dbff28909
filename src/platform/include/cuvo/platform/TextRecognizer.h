#pragma once

// Optical character recognition over Tesseract. One recogniser loads one model of the engine and
// then reads any number of grey pictures with it, one at a time; it gives back what the engine
// read as it read it. Make one per thread that reads.

#include "cuvo/platform/GreyBitmap.h"
#include "cuvo/platform/RecognizedText.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace cuvo::platform {

// The engine could not start or could not read an image, or the reading was cancelled.
class TextRecognitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TextRecognizer {
public:
    enum class Model {
        english,     // reads English text
        orientation, // tells which way up a page's text stands
    };

    // How the engine looks for text in the picture.
    enum class PageSegmentation {
        automatic,  // blocks of text, columns and pictures anywhere on the page
        singleLine, // the whole picture is one line of text
    };

    struct Settings {
        PageSegmentation segmentation = PageSegmentation::automatic;
        // The picture's resolution; 0 when it is not known (the engine then estimates it from the
        // size of the type).
        int pixelsPerInch = 0;
        // The only characters the engine may read; empty for any.
        std::string allowedCharacters;
    };

    struct Orientation {
        int degrees = 0;      // how far the text is turned clockwise: 0, 90, 180 or 270
        float confidence = 0; // the engine's own measure; higher is surer
    };

    // Loads `model`. Throws TextRecognitionError when it cannot be loaded.
    explicit TextRecognizer(Model model);
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // Reads `image` with the English model. An empty image, or one with fewer pixels than its
    // size, reads as nothing. Throws TextRecognitionError when the engine fails, or when the
    // calling thread's cancellation flag (Cancellation::Scope) is set while it reads.
    RecognizedText recognize(const GreyBitmap& image, const Settings& settings);

    // Which way up the text of `image` stands, with the orientation model; nothing when the
    // engine cannot tell.
    std::optional<Orientation> orientation(const GreyBitmap& image);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cuvo::platform
