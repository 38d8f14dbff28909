#pragma once

// Optical character recognition over Tesseract.

#include <stdexcept>

namespace cuvo::platform {

// The engine could not start or could not read an image, or the reading was cancelled.
class TextRecognitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace cuvo::platform
