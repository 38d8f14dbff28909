#include "GreyImage.h"

#include "cuvo/platform/GreyImaging.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace cuvo::document {

namespace {

using platform::GreyBitmap;
namespace GreyImaging = platform::GreyImaging;

// Skew is measured on the picture scaled down to at most this many pixels across (the finder
// works on whole lines, which stay lines when small), and corrected when larger than
// `smallestSkew` with a confidence of at least `skewConfidence` (the finder's own measure).
constexpr int skewMeasureSide = 1600;
constexpr double smallestSkew = 0.3;
constexpr double largestSkew = 10;
constexpr float skewConfidence = 2.5F;
constexpr double skewMargin = 0.15;

// Marks count as letters from this many pixels high (smaller ones are specks and full stops) up
// to a share of the picture's height, and no wider than `letterMaximumAspect` heights; their
// median is taken from at least `minimumLetters`.
constexpr int letterMinimumHeight = 5;
constexpr double letterMaximumHeight = 0.1;
constexpr double letterMaximumAspect = 3;
constexpr std::size_t minimumLetters = 20;

// A dark ground (a dark theme) is one level darker than `darkGroundLevel`, give or take
// `groundSpread`, over at least `darkGroundShare` of the picture. The dark table around a photo of
// a page is no ground: its grain spreads over many levels.
constexpr int darkGroundLevel = 100;
constexpr int groundSpread = 12;
constexpr double darkGroundShare = 0.4;

// Light is judged on a grid of tiles × tiles, from every step-th pixel: the paper's level in a
// tile is the level that this share of its pixels reach. Uneven light spreads the middle half of
// the tiles' levels further than `unevenLightSpread`; a screenshot's paper is one level.
constexpr int lightTiles = 8;
constexpr int lightSampleStep = 4;
constexpr double paperPercentile = 0.95;
constexpr int unevenLightSpread = 12;

// The paper is looked for on the picture scaled to this many pixels on its longer side; it is cut
// out when it covers between these shares of the picture, with a margin (a share of the longer
// side) for the corners a tilt pushes out.
constexpr int paperMeasureSide = 600;
constexpr double minimumPaperShare = 0.15;
constexpr double maximumPaperShare = 0.85;
constexpr double paperMargin = 0.01;
// Paper stands out from what it lies on by at least this many grey levels.
constexpr double minimumPaperContrast = 70;

// The core of a stroke: darker than this share of the way from the darkest level to the paper.
constexpr double coreShare = 0.4;

// Scaling by less than this averages areas; by more, interpolates.
constexpr double areaMapBelow = 0.7;

// A row is blank when at most this share of its pixels is ink (specks of noise, a rule's end).
constexpr double blankRowInk = 0.002;
// A band cut is looked for this far (a share of the band height) around the even cut.
constexpr double cutSearch = 0.25;
// A column more than half ink, judged on every step-th row, runs through every row (a table).
constexpr double inkColumnShare = 0.5;
constexpr int columnSampleStep = 4;
// Cuts go through runs of at least this many blank rows.
constexpr int blankRunRows = 4;

// The 8-connected marks darker than `level` in `area` of `image`: each pixel's mark number
// (from 1; 0 for paper) over the area's rows, and each mark's size and box within the area.
struct MarkLabels {
    std::vector<int> label;
    std::vector<std::size_t> sizes;
    std::vector<PixelBox> boxes;
};

MarkLabels labelledMarks(const GreyImage& image, const PixelBox& area, unsigned char level) {
    const int w = area.width(), h = area.height();
    MarkLabels labels;
    if (w <= 0 || h <= 0)
        return labels;
    labels.label.assign(static_cast<std::size_t>(w) * h, 0);
    const auto isMark = [&](int x, int y) { return image.at(area.left + x, area.top + y) < level; };
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (labels.label[y * w + x] || !isMark(x, y))
                continue;
            const int mark = static_cast<int>(labels.sizes.size()) + 1;
            PixelBox box{x, y, x + 1, y + 1};
            std::size_t size = 0;
            labels.label[y * w + x] = mark;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                ++size;
                box = box.united({cx, cy, cx + 1, cy + 1});
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || labels.label[ny * w + nx] ||
                            !isMark(nx, ny))
                            continue;
                        labels.label[ny * w + nx] = mark;
                        stack.push_back({nx, ny});
                    }
            }
            labels.sizes.push_back(size);
            labels.boxes.push_back(box);
        }
    return labels;
}

// `image` scaled by `factor`: area mapping for real reductions, linear interpolation for the rest,
// as the engine advises.
std::optional<GreyBitmap> scaledBy(const GreyBitmap& image, float factor) {
    if (factor == 1)
        return image;
    return factor >= areaMapBelow ? GreyImaging::scaledByInterpolation(image, factor)
                                  : GreyImaging::scaledByAreaMapping(image, factor);
}

} // namespace

GreyImage GreyImage::of(const platform::Bitmap& image) {
    GreyImage grey{{image.width, image.height, {}}};
    grey.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    const std::uint8_t* p = image.pixels.data();
    for (std::size_t i = 0; i < grey.pixels.size(); ++i, p += 4) {
        const unsigned luminance = (p[0] * 299u + p[1] * 587u + p[2] * 114u) / 1000u;
        const unsigned alpha = p[3];
        grey.pixels[i] =
            static_cast<unsigned char>((luminance * alpha + 255u * (255u - alpha)) / 255u);
    }
    return grey;
}

bool GreyImage::hasDarkGround() const {
    std::array<std::size_t, 256> histogram{};
    for (unsigned char level : pixels)
        ++histogram[level];
    const auto mode =
        static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    if (mode >= darkGroundLevel)
        return false;
    std::size_t ground = 0;
    for (int level = std::max(0, mode - groundSpread); level <= std::min(255, mode + groundSpread);
         ++level)
        ground += histogram[level];
    return static_cast<double>(ground) >= darkGroundShare * static_cast<double>(pixels.size());
}

void GreyImage::invert() {
    for (unsigned char& level : pixels)
        level = static_cast<unsigned char>(255 - level);
}

bool GreyImage::hasUnevenLight() const {
    if (isEmpty())
        return false;
    // The paper's level in each tile: a high percentile of a sample of its pixels.
    std::vector<int> paper;
    for (int ty = 0; ty < lightTiles; ++ty)
        for (int tx = 0; tx < lightTiles; ++tx) {
            std::array<int, 256> histogram{};
            int count = 0;
            for (int y = ty * height / lightTiles; y < (ty + 1) * height / lightTiles;
                 y += lightSampleStep)
                for (int x = tx * width / lightTiles; x < (tx + 1) * width / lightTiles;
                     x += lightSampleStep, ++count)
                    ++histogram[at(x, y)];
            int level = 255;
            for (int below = count;
                 level > 0 && below - histogram[level] >= paperPercentile * count; --level)
                below -= histogram[level];
            paper.push_back(level);
        }
    std::sort(paper.begin(), paper.end());
    const std::size_t quarter = paper.size() / 4;
    return paper[paper.size() - 1 - quarter] - paper[quarter] > unevenLightSpread;
}

void GreyImage::evenLight() {
    if (std::optional<GreyBitmap> even = GreyImaging::evenlyLit(*this))
        static_cast<GreyBitmap&>(*this) = std::move(*even);
}

std::optional<PixelBox> GreyImage::paperBox() const {
    if (isEmpty())
        return std::nullopt;
    const auto factor = static_cast<float>(
        std::min(1.0, static_cast<double>(paperMeasureSide) / std::max(width, height)));
    const std::optional<GreyBitmap> small = scaledBy(*this, factor);
    if (!small)
        return std::nullopt;
    // Paper and ground split at the level that best parts the two (Otsu's method), with the mean
    // level of each side.
    const std::optional<GreyImaging::LevelSplit> split = GreyImaging::levelSplit(*small);
    if (!split)
        return std::nullopt;
    const double contrast = split->lightMean - split->darkMean;
    const int w = small->width, h = small->height;
    const double total = static_cast<double>(w) * h;

    // Bright pixels as foreground: the paper is the largest such region.
    const std::optional<std::vector<PixelBox>> regions =
        GreyImaging::lightRegions(*small, split->threshold + 1, GreyImaging::Connectivity::sides);
    if (!regions)
        return std::nullopt;
    std::optional<PixelBox> paper;
    for (const PixelBox& region : *regions)
        if (!paper || region.width() * region.height() > paper->width() * paper->height())
            paper = region;
    if (!paper)
        return std::nullopt;
    // Unevenly lit paper alone parts into a brighter and a dimmer side, the brighter one reaching
    // the picture's edge: only paper standing out, or lying wholly inside the picture, is cut out.
    const bool inside = paper->left > 0 && paper->top > 0 && paper->right < w && paper->bottom < h;
    if (contrast < minimumPaperContrast && !inside)
        return std::nullopt;
    const double share = static_cast<double>(paper->width()) * paper->height() / total;
    if (share < minimumPaperShare || share > maximumPaperShare)
        return std::nullopt;
    const double scale = 1.0 / factor;
    const int margin = static_cast<int>(paperMargin * std::max(width, height));
    return clipped(PixelBox{static_cast<int>(paper->left * scale) - margin,
                            static_cast<int>(paper->top * scale) - margin,
                            static_cast<int>(paper->right * scale) + margin,
                            static_cast<int>(paper->bottom * scale) + margin});
}

std::optional<double> GreyImage::skewDegrees() const {
    if (isEmpty())
        return std::nullopt;
    // The middle of the picture: the text, without the table or the page's edges around it.
    const PixelBox middle{
        static_cast<int>(width * skewMargin), static_cast<int>(height * skewMargin),
        static_cast<int>(width * (1 - skewMargin)), static_cast<int>(height * (1 - skewMargin))};
    const double reduction = std::min(1.0, static_cast<double>(skewMeasureSide) / middle.width());
    const std::optional<GreyBitmap> small =
        scaledBy(cropped(middle), static_cast<float>(reduction));
    const std::optional<GreyImaging::Skew> skew =
        small ? GreyImaging::skew(*small, inkLevel) : std::nullopt;
    if (!skew || skew->confidence < skewConfidence || std::abs(skew->degrees) < smallestSkew ||
        std::abs(skew->degrees) > largestSkew)
        return std::nullopt;
    return skew->degrees;
}

GreyImage GreyImage::rotated(double degrees) const {
    std::optional<GreyBitmap> turned =
        GreyImaging::rotated(*this, degrees * std::numbers::pi / 180);
    return turned ? GreyImage{std::move(*turned)} : *this;
}

std::optional<GreyImage> GreyImage::scaled(double factor) const {
    std::optional<GreyBitmap> result = scaledBy(*this, static_cast<float>(factor));
    if (!result)
        return std::nullopt;
    return GreyImage{std::move(*result)};
}

GreyImage GreyImage::rows(int top, int bottom) const {
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, top, height);
    GreyImage band{{width, bottom - top, {}}};
    band.pixels.assign(pixels.begin() + static_cast<std::ptrdiff_t>(top) * width,
                       pixels.begin() + static_cast<std::ptrdiff_t>(bottom) * width);
    return band;
}

GreyImage GreyImage::cropped(PixelBox box, int border) const {
    box = clipped(box);
    GreyImage crop{
        {std::max(0, box.width()) + 2 * border, std::max(0, box.height()) + 2 * border, {}}};
    crop.pixels.assign(static_cast<std::size_t>(crop.width) * crop.height, 255);
    for (int y = box.top; y < box.bottom; ++y)
        std::copy_n(
            &pixels[static_cast<std::size_t>(y) * width + box.left], box.width(),
            &crop.pixels[static_cast<std::size_t>(y - box.top + border) * crop.width + border]);
    return crop;
}

GreyImage GreyImage::isolatedMark(PixelBox box, unsigned char level) const {
    GreyImage crop = cropped(box);
    const MarkLabels labels = labelledMarks(crop, {0, 0, crop.width, crop.height}, level);
    if (labels.sizes.empty())
        return crop;
    const auto largest = static_cast<int>(
        std::max_element(labels.sizes.begin(), labels.sizes.end()) - labels.sizes.begin() + 1);
    for (std::size_t i = 0; i < crop.pixels.size(); ++i)
        if (labels.label[i] != largest && labels.label[i] != 0)
            crop.pixels[i] = 255;
    return crop;
}

PixelBox GreyImage::clipped(PixelBox box) const {
    box.left = std::clamp(box.left, 0, width);
    box.right = std::clamp(box.right, box.left, width);
    box.top = std::clamp(box.top, 0, height);
    box.bottom = std::clamp(box.bottom, box.top, height);
    return box;
}

double GreyImage::inkShare(PixelBox box) const {
    box = clipped(box);
    if (box.width() <= 0 || box.height() <= 0)
        return 0;
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            ink += isInk(x, y);
    return static_cast<double>(ink) / (box.width() * box.height());
}

unsigned char GreyImage::coreInkLevel(PixelBox box) const {
    box = clipped(box);
    int darkest = 255, paper = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            darkest = std::min<int>(darkest, at(x, y));
            paper = std::max<int>(paper, at(x, y));
        }
    if (darkest >= paper)
        return inkLevel;
    return static_cast<unsigned char>(
        std::min<int>(inkLevel, darkest + static_cast<int>(coreShare * (paper - darkest))));
}

std::vector<PixelBox> GreyImage::inkMarks(PixelBox area, unsigned char level) const {
    area = clipped(area);
    std::vector<PixelBox> marks = labelledMarks(*this, area, level).boxes;
    for (PixelBox& mark : marks)
        mark = mark.shifted(area.left, area.top);
    std::sort(marks.begin(), marks.end(),
              [](const PixelBox& a, const PixelBox& b) { return a.left < b.left; });
    return marks;
}

std::optional<int> GreyImage::typicalMarkHeight() const {
    const std::optional<std::vector<PixelBox>> marks =
        GreyImaging::darkRegions(*this, inkLevel, GreyImaging::Connectivity::corners);
    if (!marks)
        return std::nullopt;
    std::vector<int> heights;
    for (const PixelBox& mark : *marks) {
        const int w = mark.width(), h = mark.height();
        if (h >= letterMinimumHeight && h <= letterMaximumHeight * height &&
            w <= letterMaximumAspect * h)
            heights.push_back(h);
    }
    if (heights.size() < minimumLetters)
        return std::nullopt;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

std::vector<int> GreyImage::bandCuts(int count) const {
    std::vector<int> cuts;
    if (count < 2 || isEmpty())
        return cuts;
    // Columns that are mostly ink (the table around a photo of a page, the page's dark edge) run
    // through every row: rows are judged on the other columns.
    std::vector<int> columns;
    for (int x = 0; x < width; ++x) {
        int ink = 0, samples = 0;
        for (int y = 0; y < height; y += columnSampleStep, ++samples)
            ink += isInk(x, y);
        if (ink <= inkColumnShare * samples)
            columns.push_back(x);
    }
    std::vector<bool> blank(height);
    const int allowedInk = static_cast<int>(blankRowInk * static_cast<double>(columns.size()));
    for (int y = 0; y < height; ++y) {
        int ink = 0;
        for (std::size_t i = 0; i < columns.size() && ink <= allowedInk; ++i)
            ink += isInk(columns[i], y);
        blank[y] = ink <= allowedInk;
    }
    const int bandHeight = height / count;
    const int search = static_cast<int>(cutSearch * bandHeight);
    for (int i = 1; i < count; ++i) {
        const int even = i * bandHeight;
        std::optional<int> best;
        // The middle of the blank run nearest to the even cut.
        for (int y = std::max(0, even - search); y < std::min(height, even + search); ++y) {
            if (!blank[y])
                continue;
            int end = y;
            while (end < height && blank[end])
                ++end;
            if (end - y >= blankRunRows) {
                const int middle = (y + end) / 2;
                if (!best || std::abs(middle - even) < std::abs(*best - even))
                    best = middle;
            }
            y = end;
        }
        if (best && (cuts.empty() || *best > cuts.back()))
            cuts.push_back(*best);
    }
    return cuts;
}

} // namespace cuvo::document
