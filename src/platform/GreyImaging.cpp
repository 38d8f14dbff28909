#include "cuvo/platform/GreyImaging.h"

#include "TesseractLibrary.h"

#include <dlfcn.h>
#include <leptonica/allheaders.h>
#include <memory>
#include <mutex>

namespace cuvo::platform {

namespace GreyImaging {

namespace {

// Leptonica is loaded with the text recognition engine that stands on it (TesseractLibrary.h),
// which also makes sure that its functions are the ones the engine uses. They are called through
// these pointers, named as the functions are; they are set once, in loaded(), and only read after
// it.
#define CUVO_LEPTONICA_FUNCTIONS(X)                                                                \
    X(boxaDestroy)                                                                                 \
    X(boxaGetBoxGeometry)                                                                          \
    X(boxaGetCount)                                                                                \
    X(numaDestroy)                                                                                 \
    X(numaSplitDistribution)                                                                       \
    X(pixBackgroundNormSimple)                                                                     \
    X(pixConnCompBB)                                                                               \
    X(pixConvertTo1)                                                                               \
    X(pixCreate)                                                                                   \
    X(pixDestroy)                                                                                  \
    X(pixFindSkew)                                                                                 \
    X(pixGetData)                                                                                  \
    X(pixGetGrayHistogram)                                                                         \
    X(pixGetHeight)                                                                                \
    X(pixGetWidth)                                                                                 \
    X(pixGetWpl)                                                                                   \
    X(pixInvert)                                                                                   \
    X(pixRotate)                                                                                   \
    X(pixScaleAreaMap)                                                                             \
    X(pixScaleGrayLI)                                                                              \
    X(pixThresholdToBinary)

// The macros' argument is a name being declared or spelt out, which parentheses would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CUVO_LEPTONICA_POINTER(name) decltype(&::name) name = nullptr;
CUVO_LEPTONICA_FUNCTIONS(CUVO_LEPTONICA_POINTER)
#undef CUVO_LEPTONICA_POINTER
// NOLINTEND(bugprone-macro-parentheses)

// Loads the library and finds its functions, once; false when it cannot.
bool loaded() {
    static std::once_flag once;
    static bool found = false;
    std::call_once(once, [] {
        void* library = TesseractLibrary::handle();
        if (!library)
            return;
        found = true;
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CUVO_LEPTONICA_FIND(name)                                                                  \
    name = reinterpret_cast<decltype(name)>(::dlsym(library, #name));                              \
    found = found && name;
        CUVO_LEPTONICA_FUNCTIONS(CUVO_LEPTONICA_FIND)
#undef CUVO_LEPTONICA_FIND
        // NOLINTEND(bugprone-macro-parentheses)
    });
    return found;
}

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPointer = std::unique_ptr<Pix, PixDeleter>;

struct BoxaDeleter {
    void operator()(Boxa* boxes) const { boxaDestroy(&boxes); }
};
using BoxaPointer = std::unique_ptr<Boxa, BoxaDeleter>;

PixPointer toPix(const GreyBitmap& image) {
    if (!loaded() || image.isEmpty() ||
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
