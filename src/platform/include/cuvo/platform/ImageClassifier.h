#pragma once

// Image classification: what a picture shows, as labels with confidences. The dish-photo search
// asks it how much a crop looks like food.

#include "cuvo/platform/Bitmap.h"

#include <string>
#include <vector>

namespace cuvo::platform {

struct ClassificationObservation {
    std::string identifier;
    float confidence = 0; // 0 to 1
};

class ImageClassifier {
public:
    virtual ~ImageClassifier() = default;
    // What the image shows. Throws when the image cannot be classified.
    virtual std::vector<ClassificationObservation> classify(const Bitmap& image) const = 0;
};

// The system's classifier. None ships on Linux, so this one fails every classification and the
// callers fall back on what they do without one.
const ImageClassifier& systemImageClassifier();

} // namespace cuvo::platform
