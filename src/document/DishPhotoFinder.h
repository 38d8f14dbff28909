#pragma once

// The dish photo of a document page: the picture-like regions of the page (PhotoRegions.h),
// trimmed of text, scored by the image classifier for how much they look like food.

#include "document/PhotoRegions.h"
#include "platform/Bitmap.h"
#include "platform/ImageClassifier.h"
#include "platform/Rect.h"

#include <optional>
#include <string>
#include <vector>

namespace DishPhotoFinder {

// JPEG bytes (longer side at most 1600 pixels) of the crop of `image` that looks most like food,
// or nothing. When classification fails, the first candidate that could be cropped is taken.
// Never fails.
std::optional<std::string> dishPhoto(const Bitmap& image, const std::vector<Rect>& textBoxes,
                                     const ImageClassifier& classifier = systemImageClassifier());

} // namespace DishPhotoFinder
