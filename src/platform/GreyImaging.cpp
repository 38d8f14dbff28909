#include "cuvo/platform/GreyImaging.h"

#include <leptonica/allheaders.h>
#include <memory>

namespace cuvo::platform {

namespace GreyImaging {

namespace {

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPointer = std::unique_ptr<Pix, PixDeleter>;

struct BoxaDeleter {
    void operator()(Boxa* boxes) const { boxaDestroy(&boxes); }
};
using BoxaPointer = std::unique_ptr<Boxa, BoxaDeleter>;

PixPointer toPix(const GreyBitmap& image) {
    if (image.isEmpty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height)
        return nullptr;
    PixPointer pix(pixCreate(image.width, image.height, 8));
    if (!pix)
        return nullptr;
    l_uint32* data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    for (int y = 0; y < image.height; ++y) {
        l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wordsPerLine;
        const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
        for (int x = 0; x < image.width; ++x)
            SET_DATA_BYTE(line, x, row[x]);
    }
    return pix;
}

std::optional<GreyBitmap> fromPix(Pix* pix) {
    if (!pix)
        return std::nullopt;
    GreyBitmap image{static_cast<int>(pixGetWidth(pix)), static_cast<int>(pixGetHeight(pix)), {}};
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    const l_uint32* data = pixGetData(pix);
    const int wordsPerLine = pixGetWpl(pix);
    for (int y = 0; y < image.height; ++y) {
        const l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wordsPerLine;
        std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
        for (int x = 0; x < image.width; ++x)
            row[x] = static_cast<std::uint8_t>(GET_DATA_BYTE(line, x));
    }
    return image;
}

std::optional<std::vector<PixelBox>> boxesOf(Pix* binary, Connectivity connectivity) {
    if (!binary)
        return std::nullopt;
    BoxaPointer boxes(pixConnCompBB(binary, static_cast<l_int32>(connectivity)));
    if (!boxes)
        return std::nullopt;
    std::vector<PixelBox> result;
    const int count = boxaGetCount(boxes.get());
    result.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        if (boxaGetBoxGeometry(boxes.get(), i, &x, &y, &w, &h) == 0)
            result.push_back(PixelBox{x, y, x + w, y + h});
    }
    return result;
}

} // namespace

std::optional<GreyBitmap> scaledByInterpolation(const GreyBitmap& image, double factor) {
    PixPointer pix = toPix(image);
    if (!pix)
        return std::nullopt;
    const auto f = static_cast<float>(factor);
    return fromPix(PixPointer(pixScaleGrayLI(pix.get(), f, f)).get());
}

std::optional<GreyBitmap> scaledByAreaMapping(const GreyBitmap& image, double factor) {
    PixPointer pix = toPix(image);
    if (!pix)
        return std::nullopt;
    const auto f = static_cast<float>(factor);
    return fromPix(PixPointer(pixScaleAreaMap(pix.get(), f, f)).get());
}

std::optional<GreyBitmap> rotated(const GreyBitmap& image, double radians) {
    PixPointer pix = toPix(image);
    if (!pix)
        return std::nullopt;
    return fromPix(PixPointer(pixRotate(pix.get(), static_cast<float>(radians), L_ROTATE_AREA_MAP,
                                        L_BRING_IN_WHITE, image.width, image.height))
                       .get());
}

std::optional<GreyBitmap> evenlyLit(const GreyBitmap& image) {
    PixPointer pix = toPix(image);
    if (!pix)
        return std::nullopt;
    return fromPix(PixPointer(pixBackgroundNormSimple(pix.get(), nullptr, nullptr)).get());
}

std::optional<Skew> skew(const GreyBitmap& image, int inkLevel) {
    PixPointer pix = toPix(image);
    PixPointer binary(pix ? pixConvertTo1(pix.get(), inkLevel) : nullptr);
    if (!binary)
        return std::nullopt;
    l_float32 angle = 0, confidence = 0;
    if (pixFindSkew(binary.get(), &angle, &confidence) != 0)
        return std::nullopt;
    return Skew{angle, confidence};
}

std::optional<LevelSplit> levelSplit(const GreyBitmap& image) {
    PixPointer pix = toPix(image);
    if (!pix)
        return std::nullopt;
    Numa* histogram = pixGetGrayHistogram(pix.get(), 1);
    l_int32 threshold = 0;
    l_float32 darkMean = 0, lightMean = 0;
    const bool split =
        histogram && numaSplitDistribution(histogram, 0, &threshold, &darkMean, &lightMean, nullptr,
                                           nullptr, nullptr) == 0;
    numaDestroy(&histogram);
    if (!split)
        return std::nullopt;
    return LevelSplit{threshold, darkMean, lightMean};
}

std::optional<std::vector<PixelBox>> darkRegions(const GreyBitmap& image, int level,
                                                 Connectivity connectivity) {
    PixPointer pix = toPix(image);
    return boxesOf(PixPointer(pix ? pixConvertTo1(pix.get(), level) : nullptr).get(), connectivity);
}

std::optional<std::vector<PixelBox>> lightRegions(const GreyBitmap& image, int level,
                                                  Connectivity connectivity) {
    PixPointer pix = toPix(image);
    // Dark pixels are the foreground of a thresholded picture: turned over, the light ones are.
    PixPointer binary(pix ? pixThresholdToBinary(pix.get(), level) : nullptr);
    if (!binary)
        return std::nullopt;
    pixInvert(binary.get(), binary.get());
    return boxesOf(binary.get(), connectivity);
}

} // namespace GreyImaging

} // namespace cuvo::platform
