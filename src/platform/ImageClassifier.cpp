/*
 * Provides the system image classifier as one shared instance whose every classify call throws,
 * reporting classification as unavailable.
 */
#include "cuvo/platform/ImageClassifier.h"

#include <stdexcept>

namespace cuvo::platform {

namespace {

class UnavailableClassifier final : public ImageClassifier {
public:
    std::vector<ClassificationObservation> classify(const Bitmap&) const override {
        throw std::runtime_error("Image classification is not available.");
    }
};

} // namespace

const ImageClassifier& systemImageClassifier() {
    // Built once on first call and kept until exit, so the returned reference stays valid.
    static const UnavailableClassifier classifier;
    return classifier;
}

} // namespace cuvo::platform
