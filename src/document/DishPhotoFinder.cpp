/*
 * Picks the part of a page image that looks most like a dish and returns it as JPEG bytes.
 * dishPhoto takes candidate rectangles from PhotoRegions, and adds the whole page when text covers
 * little of it. It trims each of the first six candidates of text, insets it and clips it to the
 * unit square, cuts it to whole pixels, and scores the crop with the classifier. Rectangles are in
 * normalised page coordinates from 0 to 1. When no crop scores well but a classification failed,
 * the first crop that could be cut is returned instead.
 */
#include "cuvo/document/DishPhotoFinder.h"

#include "cuvo/document/ImageProcessing.h"
#include "cuvo/document/PhotoRegions.h"
#include "cuvo/platform/ImageCodec.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace cuvo::document {

namespace DishPhotoFinder {

namespace {

// Compared with the summed area of the text boxes in normalised units, so 0.03 means text covering
// about 3% of the page.
constexpr double wholePageTextCoverage = 0.03; // below it, the whole page is a candidate too
constexpr std::size_t maximumCandidates = 6;
// Taken off each edge in normalised units: {0, 0, 1, 1} becomes {1/128, 1/128, 126/128, 126/128}.
constexpr double cropInset = 1.0 / 128;
// Tableware counts half. For example, food 0.2 with a plate at 0.4 scores 0.2 + 0.2 = 0.4, which
// clears minimumFoodScore.
constexpr float tablewareWeight = 0.5f;
constexpr float minimumFoodScore = 0.3f;
constexpr int photoMaxPixelSize = 1600;

// Classifier labels of food, and of what food is served on.
constexpr std::string_view foodLabels[] = {
    "food",         "baked_goods",    "bread",        "white_bread", "cake",
    "cake_regular", "birthday_cake",  "cheesecake",   "cupcake",     "wedding_cake",
    "fruitcake",    "cookie",         "gingerbread",  "pancake",     "pie",
    "dessert",      "frozen_dessert", "curry",        "meat",        "meatball",
    "seafood",      "sushi",          "pasta",        "pizza",       "rice",
    "salad",        "sandwich",       "soup",         "oatmeal",     "pierogi",
    "vegetable",    "fruit",          "citrus_fruit", "cocktail",    "drink",
    "tea_drink"};
constexpr std::string_view tablewareLabels[] = {"bowl",    "plate",          "tableware",
                                                "utensil", "drinking_glass", "cakestand"};
// Checked at compile time, so no label can match an empty identifier.
static_assert(platform::Text::hasNoEmptyWord(foodLabels));
static_assert(platform::Text::hasNoEmptyWord(tablewareLabels));

bool isOneOf(std::string_view label, std::span<const std::string_view> labels) {
    return std::ranges::find(labels, label) != labels.end();
}

// How much the crop looks like food (or food on tableware); nothing when classification fails.
std::optional<float> foodScore(const platform::Bitmap& crop,
                               const platform::ImageClassifier& classifier) {
    std::vector<platform::ClassificationObservation> observations;
    // Any exception from the classifier counts as a failed classification. This lets dishPhoto
    // fall back to an unscored crop.
    try {
        observations = classifier.classify(crop);
    } catch (...) {
        return std::nullopt;
    }
    float food = 0;
    float tableware = 0;
    // Each group keeps its single highest confidence, so several matching food labels do not add
    // up.
    for (const platform::ClassificationObservation& observation : observations) {
        if (isOneOf(observation.identifier, foodLabels))
            food = std::max(food, observation.confidence);
        if (isOneOf(observation.identifier, tablewareLabels))
            tableware = std::max(tableware, observation.confidence);
    }
    return food + tablewareWeight * tableware;
}

platform::Rect insetAndClipped(const platform::Rect& r) {
    platform::Rect inset{r.x + cropInset, r.y + cropInset, r.width - 2 * cropInset,
                         r.height - 2 * cropInset};
    // The negated test also rejects NaN sizes. The empty rectangle returned here is then refused
    // by crop.
    if (!(inset.width >= 0 && inset.height >= 0))
        return {};
    double minX = std::max(inset.minX(), 0.0), minY = std::max(inset.minY(), 0.0);
    double maxX = std::min(inset.maxX(), 1.0), maxY = std::min(inset.maxY(), 1.0);
    // For example, {0.9, 0.9, 0.3, 0.3} is inset to about {0.908, 0.908, 0.284, 0.284} and clipped
    // to about {0.908, 0.908, 0.092, 0.092}.
    if (!(maxX > minX && maxY > minY))
        return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

// The image cut to the normalised rectangle, taken out to whole pixels; nothing when no pixel is
// left.
std::optional<platform::Bitmap> crop(const platform::Bitmap& image, const platform::Rect& r) {
    if (!(r.width > 0 && r.height > 0))
        return std::nullopt;
    // floor and ceil widen the box outward, so partly covered pixels are kept. On a
    // 1000-pixel-wide image, minX 0.1234 becomes 123 and maxX 0.5 becomes 500.
    double left = std::floor(r.minX() * image.width), top = std::floor(r.minY() * image.height);
    double right = std::ceil(r.maxX() * image.width), bottom = std::ceil(r.maxY() * image.height);
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    right = std::min(right, static_cast<double>(image.width));
    bottom = std::min(bottom, static_cast<double>(image.height));
    if (!(right > left && bottom > top))
        return std::nullopt;
    return platform::ImageCodec::crop(image, static_cast<int>(left), static_cast<int>(top),
                                      static_cast<int>(right - left),
                                      static_cast<int>(bottom - top));
}

} // namespace

std::optional<std::string> dishPhoto(const platform::Bitmap& image,
                                     const std::vector<platform::Rect>& textBoxes,
                                     const platform::ImageClassifier& classifier) {
    if (image.isEmpty())
        return std::nullopt;
    std::vector<platform::Rect> candidates = PhotoRegions::photoRegions(image, textBoxes);

    double coverage = 0;
    for (const platform::Rect& box : textBoxes)
        coverage += box.width * box.height;
    // With no text boxes the whole page is always a candidate. It is appended last, so it is tried
    // only if it falls within the first six.
    if (textBoxes.empty() || coverage < wholePageTextCoverage)
        candidates.push_back({0, 0, 1, 1});
    else if (candidates.empty())
        return std::nullopt;

    std::optional<platform::Bitmap> best;
    float bestScore = 0;
    std::optional<platform::Rect>
        fallback; // where the first crop came from: cut again only if needed
    bool classificationFailed = false;

    std::size_t count = std::min(candidates.size(), maximumCandidates);
    for (std::size_t i = 0; i < count; ++i) {
        platform::Rect trimmed =
            insetAndClipped(PhotoRegions::trimmingText(candidates[i], textBoxes));
        std::optional<platform::Bitmap> cropped = crop(image, trimmed);
        if (!cropped)
            continue;
        if (!fallback)
            fallback = trimmed;
        std::optional<float> score = foodScore(*cropped, classifier);
        if (!score) {
            classificationFailed = true;
            continue;
        }
        // The first crop kept must reach minimumFoodScore, and after that only a strictly higher
        // score replaces it. Ties therefore keep the earlier candidate.
        if ((*score >= minimumFoodScore && !best) || (best && *score > bestScore)) {
            best = std::move(cropped);
            bestScore = *score;
        }
    }

    if (best)
        return ImageProcessing::jpegData(*best, photoMaxPixelSize);
    // The fallback applies only when some classification threw. When every crop was scored and all
    // scored below the threshold, nothing is returned.
    if (classificationFailed && fallback)
        if (std::optional<platform::Bitmap> cropped = crop(image, *fallback))
            return ImageProcessing::jpegData(*cropped, photoMaxPixelSize);
    return std::nullopt;
}

} // namespace DishPhotoFinder

} // namespace cuvo::document
