#pragma once

// The dish photo of a document page: the picture-like regions of the page (PhotoRegions.h),
// trimmed of text, scored by the image classifier for how much they look like food.

#include "cuvo/platform/Bitmap.h"
#include "cuvo/platform/ImageClassifier.h"
#include "cuvo/platform/Rect.h"

#include <optional>
#include <string>
#include <vector>

namespace cuvo::document {

namespace DishPhotoFinder {

// JPEG bytes (longer side at most 1600 pixels) of the crop of `image` that looks most like food,
// or nothing. When classification fails, the first candidate that could be cropped is taken.
// Never fails.
std::optional<std::string>
dishPhoto(const platform::Bitmap& image, const std::vector<platform::Rect>& textBoxes,
          const platform::ImageClassifier& classifier = platform::systemImageClassifier());

} // namespace DishPhotoFinder

} // namespace cuvo::document
