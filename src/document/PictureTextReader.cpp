#include "PictureTextReader.h"

#include "GreyImage.h"
#include "TextRepair.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/TextRecognizer.h"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/publictypes.h>
#include <tesseract/resultiterator.h>
#include <tuple>
#include <utility>

namespace cuvo::document {

namespace {

using platform::Bitmap;
namespace Cancellation = platform::Cancellation;
using platform::Rect;
using platform::TextRecognitionError;
using TextRepair::Symbol;
using TextRepair::Word;

constexpr const char* language = "eng";
constexpr const char* orientationModel = "osd";

// Full automatic page segmentation: recipe pages mix headings, lists, columns and pictures, and
// only this mode finds picture blocks. Measured on the project's recipe screenshots and scans,
// the single-column and single-block modes read the same lines no better and are no faster; the
// sparse modes split list bullets and step numbers from their lines.
constexpr tesseract::PageSegMode pageSegmentation = tesseract::PSM_AUTO;

// A gap between two words wider than this many line heights separates two observations (the
// engine joins lines of side-by-side columns; the reading order puts them back in order).
constexpr double columnGap = 2.0;

// The engine reads best, and fastest, when letters are about `letterHeight` pixels high: the
// picture is read scaled so, within `minimumScale` and `maximumScale` and no longer on a side than
// `maximumReadSide`. Scales near 1 are not worth the resampling. The repairs look at the picture
// in its own size, where small marks are sharpest.
constexpr double letterHeight = 20;
constexpr double minimumScale = 0.25;
constexpr double maximumScale = 2;
constexpr double unscaledFrom = 0.85, unscaledTo = 1.2;
constexpr int maximumReadSide = 6000;

// Pictures at least this tall are read as two bands at once, one per core, cut between lines.
constexpr int bandedHeight = 1200;
constexpr int bandCount = 2;

// A reading whose words the engine trusts less than this on average (0–100) is taken for a
// picture lying on its side or upside down; the orientation finder is asked, and believed when
// at least this sure.
constexpr int uprightConfidence = 55;
constexpr float orientationConfidence = 2;

// Lines of one paragraph whose type heights lie within this share of the paragraph's median
// are of one size (see evenTypeExtents).
constexpr double sameTypeSpread = 0.15;

// The small digits of a fraction are read scaled to this height, this many heights apart, with a
// margin of paper around them.
constexpr double digitHeight = 40;
constexpr double digitGap = 0.35;
constexpr int digitBorder = 12;

struct EngineLine {
    std::vector<Word> words;
    PixelBox box;
    // From the line's ascender height to its descender depth, whatever letters it holds: the
    // size of its type. Two lines of one heading get one height though only one of them has a
    // "y" or a capital.
    std::optional<std::pair<int, int>> typeExtent;
    int paragraph = 0; // lines of one paragraph share the number
};

// The engine's parallel loops start teams of threads sized for many cores; on a small machine,
// and beside the other band's reading, they spin against each other and a page costs three
// times as long. While it reads, the calling thread's parallel regions are made inactive (a
// setting of that thread alone, restored afterwards); the cores are used by bands instead.
class SerialParallelRegions {
public:
    SerialParallelRegions() {
        if (set_ && get_) {
            previous_ = get_();
            set_(0);
        }
    }
    ~SerialParallelRegions() {
        if (set_ && get_)
            set_(previous_);
    }
    SerialParallelRegions(const SerialParallelRegions&) = delete;
    SerialParallelRegions& operator=(const SerialParallelRegions&) = delete;

private:
    // Looked up at run time: an engine built without OpenMP has nothing to set.
    using Set = void (*)(int);
    using Get = int (*)();
    Set set_ = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    Get get_ = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"));
    int previous_ = 1;
};

// Called by the engine on the recognising thread, between words.
bool shouldCancel(void*, int) {
    return Cancellation::isRequested();
}

std::string withoutLineTerminator(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// One loaded model of the engine; reads one picture at a time.
class Engine {
public:
    Engine(const char* model, tesseract::OcrEngineMode mode) {
        // The engine's diagnostics would otherwise go to stderr.
        api_.SetVariable("debug_file", "/dev/null");
        if (api_.Init(nullptr, model, mode) != 0)
            throw TextRecognitionError("Text recognition is not available: the English language "
                                       "data for Tesseract could not be loaded.");
    }
    ~Engine() { api_.End(); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The lines of `image` with their words and marks; `confidence` gets the words' mean.
    std::vector<EngineLine> read(const GreyImage& image, int pixelsPerInch, int& confidence);
    // The digits of a fraction: numerator and denominator drawn in two boxes of `image`, their
    // ink darker than `level`.
    std::optional<std::pair<char, char>> fractionDigits(const GreyImage& image,
                                                        const PixelBox& numerator,
                                                        const PixelBox& denominator,
                                                        unsigned char level);
    // Clockwise right angles that turn `image` upright, when the engine is sure.
    std::optional<int> uprightTurns(const GreyImage& image);

private:
    void recognize();
    std::vector<EngineLine> lines();

    tesseract::TessBaseAPI api_;
};

void Engine::recognize() {
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = shouldCancel;
    const int status = api_.Recognize(&monitor);
    if (Cancellation::isRequested()) {
        api_.Clear();
        throw TextRecognitionError("Text recognition was cancelled.");
    }
    if (status != 0) {
        api_.Clear();
        throw TextRecognitionError("Text recognition failed.");
    }
}

std::vector<EngineLine> Engine::read(const GreyImage& image, int pixelsPerInch, int& confidence) {
    api_.SetPageSegMode(pageSegmentation);
    api_.SetVariable("tessedit_char_whitelist", "");
    api_.SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
    if (pixelsPerInch > 0)
        api_.SetSourceResolution(pixelsPerInch);
    recognize();
    confidence = api_.MeanTextConf();
    std::vector<EngineLine> result = lines();
    api_.Clear();
    return result;
}

std::vector<EngineLine> Engine::lines() {
    std::vector<EngineLine> lines;
    int paragraph = 0;
    std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
    if (!it)
        return lines;
    do {
        if (tesseract::PTIsImageType(it->BlockType()))
            continue;
        std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!text || !it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
            continue;
        if (!lines.empty() && it->IsAtBeginningOf(tesseract::RIL_PARA))
            ++paragraph;
        if (lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            EngineLine line;
            line.paragraph = paragraph;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &line.box.left, &line.box.top, &line.box.right,
                            &line.box.bottom);
            float rowHeight = 0, descenders = 0, ascenders = 0;
            it->RowAttributes(&rowHeight, &descenders, &ascenders);
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (rowHeight > 0 && it->Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2)) {
                const double baseline = (y1 + y2) / 2.0;
                line.typeExtent = std::pair{static_cast<int>(std::lround(baseline - rowHeight)),
                                            static_cast<int>(std::lround(baseline - descenders))};
            }
            lines.push_back(std::move(line));
        }
        EngineLine& line = lines.back();
        if (line.words.empty() || it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            Word word;
            it->BoundingBox(tesseract::RIL_WORD, &word.box.left, &word.box.top, &word.box.right,
                            &word.box.bottom);
            line.words.push_back(std::move(word));
        }
        Word& word = line.words.back();
        Symbol symbol{withoutLineTerminator(text.get()), {left, top, right, bottom}};
        word.text += symbol.text;
        word.symbols.push_back(std::move(symbol));
    } while (it->Next(tesseract::RIL_SYMBOL));
    return lines;
}

std::optional<std::pair<char, char>> Engine::fractionDigits(const GreyImage& image,
                                                            const PixelBox& numerator,
                                                            const PixelBox& denominator,
                                                            unsigned char level) {
    // The two digits side by side on one line, each at the same height: the engine reads a short
    // line of digits far more surely than a lone digit.
    std::vector<GreyImage> digits;
    for (const PixelBox& box : {numerator, denominator}) {
        const GreyImage mark = image.isolatedMark(box, level);
        std::optional<GreyImage> scaled =
            mark.isEmpty() ? std::nullopt : mark.scaled(digitHeight / mark.height);
        if (!scaled)
            return std::nullopt;
        digits.push_back(std::move(*scaled));
    }
    const int gap = static_cast<int>(digitGap * digitHeight);
    GreyImage line{{2 * digitBorder + digits[0].width + gap + digits[1].width,
                    2 * digitBorder + std::max(digits[0].height, digits[1].height),
                    {}}};
    line.pixels.assign(static_cast<std::size_t>(line.width) * line.height, 255);
    int left = digitBorder;
    for (const GreyImage& digit : digits) {
        for (int y = 0; y < digit.height; ++y)
            std::copy_n(
                &digit.pixels[static_cast<std::size_t>(y) * digit.width], digit.width,
                &line.pixels[static_cast<std::size_t>(y + digitBorder) * line.width + left]);
        left += digit.width + gap;
    }
    api_.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    api_.SetVariable("tessedit_char_whitelist", "0123456789");
    api_.SetImage(line.pixels.data(), line.width, line.height, 1, line.width);
    std::unique_ptr<char[]> text(api_.GetUTF8Text());
    api_.Clear();
    if (!text)
        return std::nullopt;
    std::string reading;
    for (const char* c = text.get(); *c; ++c)
        if (*c >= '0' && *c <= '9')
            reading += *c;
    if (reading.size() != 2)
        return std::nullopt;
    return std::pair{reading[0], reading[1]};
}

std::optional<int> Engine::uprightTurns(const GreyImage& image) {
    api_.SetPageSegMode(tesseract::PSM_OSD_ONLY);
    api_.SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
    int degrees = 0;
    float confidence = 0;
    const bool found = api_.DetectOrientationScript(&degrees, &confidence, nullptr, nullptr);
    api_.Clear();
    if (!found || confidence < orientationConfidence)
        return std::nullopt;
    // The engine gives the angle the text is turned by clockwise; turning it back is the rest of
    // the full turn.
    return (4 - (degrees / 90) % 4) % 4;
}

// The picture as the engine reads it best: grey, dark type on light, lines level.
struct WorkingImage {
    GreyImage grey;
    PixelBox area; // what of the picture it shows
};

WorkingImage workingImage(const Bitmap& image) {
    GreyImage grey = GreyImage::of(image);
    PixelBox area{0, 0, grey.width, grey.height};
    // Light type on a dark ground reads as well as dark on light once turned over; the engine's
    // own thresholding loses thin light strokes on black.
    if (grey.hasDarkGround())
        grey.invert();
    // A photo of a page: only the paper is read (the grain of a table reads as words), and the
    // engine's single threshold loses the dim side of the page unless the light is made even.
    if (grey.hasUnevenLight()) {
        if (const auto paper = grey.paperBox()) {
            grey = grey.cropped(*paper);
            area = *paper;
        }
        grey.evenLight();
    }
    // A photo of a page is seldom square to the camera: lines of one heading must keep one
    // height, and the engine's line finding works best on level lines.
    if (const auto skew = grey.skewDegrees())
        grey = grey.rotated(*skew);
    return {std::move(grey), area};
}

// The lines of one band of the picture, repaired, in the whole picture's pixels.
struct BandLine {
    std::string text;
    PixelBox box;
};

struct BandReading {
    std::vector<BandLine> lines;
    int confidence = 0;
    std::size_t words = 0;
    // Lines of several words, and those of them that stand upright: the engine reads the lines
    // of a picture on its side as lines of vertical text.
    std::size_t wordedLines = 0;
    std::size_t verticalLines = 0;
};

// The engine measures each line's type on its own, a few per cent apart for lines of one size.
// Lines of one paragraph within `sameTypeSpread` of its median height get the median, as a
// document's text would: the lines of a wrapped title stay one title.
void evenTypeExtents(std::vector<EngineLine>& lines) {
    for (std::size_t start = 0; start < lines.size();) {
        std::size_t end = start;
        std::vector<int> heights;
        for (; end < lines.size() && lines[end].paragraph == lines[start].paragraph; ++end)
            if (const auto& extent = lines[end].typeExtent)
                heights.push_back(extent->second - extent->first);
        if (heights.size() >= 2) {
            std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
            const int median = heights[heights.size() / 2];
            for (std::size_t i = start; i < end; ++i)
                if (auto& extent = lines[i].typeExtent;
                    extent &&
                    std::abs(extent->second - extent->first - median) <= sameTypeSpread * median)
                    extent->first = extent->second - median;
        }
        start = end;
    }
}

// A type extent at 1 / `scale` its size, its height rounded on its own so that lines of one
// height keep one height.
std::pair<int, int> unscaledExtent(const std::pair<int, int>& extent, double scale) {
    const auto bottom = static_cast<int>(std::lround(extent.second / scale));
    return {bottom - static_cast<int>(std::lround((extent.second - extent.first) / scale)), bottom};
}

PixelBox unscaled(const PixelBox& box, double scale) {
    return {static_cast<int>(box.left / scale), static_cast<int>(box.top / scale),
            static_cast<int>(std::ceil(box.right / scale)),
            static_cast<int>(std::ceil(box.bottom / scale))};
}

// The scale at which `image` is read (see `letterHeight`).
double readingScale(const GreyImage& image) {
    const std::optional<int> letters = image.typicalMarkHeight();
    if (!letters)
        return 1;
    double scale = std::clamp(letterHeight / *letters, minimumScale, maximumScale);
    scale =
        std::min(scale, static_cast<double>(maximumReadSide) / std::max(image.width, image.height));
    return scale >= unscaledFrom && scale <= unscaledTo ? 1 : scale;
}

BandReading readBand(Engine& engine, const GreyImage& band, int top, double scale,
                     int pixelsPerInch) {
    SerialParallelRegions serial;
    BandReading reading;
    std::optional<GreyImage> scaledBand;
    if (scale != 1)
        scaledBand = band.scaled(scale);
    if (!scaledBand)
        scale = 1;
    std::vector<EngineLine> lines =
        engine.read(scaledBand ? *scaledBand : band,
                    pixelsPerInch > 0 ? static_cast<int>(std::lround(pixelsPerInch * scale)) : 0,
                    reading.confidence);
    evenTypeExtents(lines);
    // The repairs look at the larger of the two pictures, where small marks are sharpest; boxes
    // are brought into its pixels, and back into the band's at the end.
    const double repairScale = std::max(scale, 1.0);
    if (scale < 1) {
        scaledBand.reset();
        for (EngineLine& line : lines) {
            line.box = unscaled(line.box, scale);
            if (line.typeExtent)
                line.typeExtent = unscaledExtent(*line.typeExtent, scale);
            for (Word& word : line.words) {
                word.box = unscaled(word.box, scale);
                for (Symbol& symbol : word.symbols)
                    symbol.box = unscaled(symbol.box, scale);
            }
        }
    }
    const GreyImage& repaired = scaledBand ? *scaledBand : band;

    const TextRepair::DigitReader readDigit =
        [&](const PixelBox& numerator, const PixelBox& denominator, unsigned char level) {
            return engine.fractionDigits(repaired, numerator, denominator, level);
        };
    for (EngineLine& line : lines) {
        reading.words += line.words.size();
        if (line.words.size() > 1) {
            ++reading.wordedLines;
            reading.verticalLines += line.box.height() > line.box.width();
        }
        // Split at wide gaps: words side by side in two columns are two observations.
        std::vector<std::vector<Word>> segments;
        for (std::size_t i = 0; i < line.words.size(); ++i) {
            if (i == 0 || line.words[i].box.left - line.words[i - 1].box.right >
                              columnGap * line.box.height())
                segments.emplace_back();
            segments.back().push_back(std::move(line.words[i]));
        }
        for (std::vector<Word>& words : segments) {
            TextRepair::repairBullets(repaired, words, line.box);
            TextRepair::repairFractions(repaired, words, line.box, readDigit);
            TextRepair::separateAmounts(words, line.box);
            TextRepair::repairUnits(words);
            TextRepair::repairSmallCapitals(words);
            if (TextRepair::isNoise(words))
                continue;
            PixelBox box = words.front().box;
            std::string text;
            for (const Word& word : words) {
                box = box.united(word.box);
                if (!text.empty())
                    text += ' ';
                text += word.text;
            }
            box = unscaled(box, repairScale);
            // Sound type extents only: the engine guesses them for lines of one or two marks.
            // Lines of one height keep one height through the scaling.
            if (const auto& extent = line.typeExtent;
                extent && extent->first < extent->second &&
                extent->second - extent->first <= 2 * box.height() * repairScale &&
                2 * (extent->second - extent->first) >= box.height() * repairScale) {
                std::tie(box.top, box.bottom) = unscaledExtent(*extent, repairScale);
            }
            reading.lines.push_back(BandLine{std::move(text), box.shifted(0, top)});
        }
    }
    return reading;
}

} // namespace

struct PictureTextReader::Impl {
    // One engine per band; the second is loaded on first use, on the thread that reads with it.
    std::unique_ptr<Engine> engines[bandCount];
    std::unique_ptr<Engine> orientation;
    bool orientationUnavailable = false;

    // The orientation finder, loaded on first use; nullptr when its model is not installed (the
    // picture is then read as it lies).
    Engine* orientationFinder() {
        if (!orientation && !orientationUnavailable) {
            try {
                orientation =
                    std::make_unique<Engine>(orientationModel, tesseract::OEM_TESSERACT_ONLY);
            } catch (const TextRecognitionError&) {
                orientationUnavailable = true;
            }
        }
        return orientation.get();
    }

    Engine& engine(int band) {
        if (!engines[band])
            engines[band] = std::make_unique<Engine>(language, tesseract::OEM_LSTM_ONLY);
        return *engines[band];
    }

    std::vector<BandReading> readBands(const GreyImage& image, int pixelsPerInch);
};

std::vector<BandReading> PictureTextReader::Impl::readBands(const GreyImage& image,
                                                            int pixelsPerInch) {
    const double scale = readingScale(image);
    std::vector<int> cuts;
    if (image.height * scale >= bandedHeight)
        cuts = image.bandCuts(bandCount);
    if (cuts.empty())
        return {readBand(engine(0), image, 0, scale, pixelsPerInch)};

    // The second band is read on a thread of its own, which answers to the caller's
    // cancellation flag too.
    const std::atomic<bool>* flag = Cancellation::installedFlag();
    std::future<BandReading> second =
        std::async(std::launch::async, [this, &image, flag, top = cuts[0], scale, pixelsPerInch] {
            std::optional<Cancellation::Scope> scope;
            if (flag)
                scope.emplace(*flag);
            return readBand(engine(1), image.rows(top, image.height), top, scale, pixelsPerInch);
        });
    std::vector<BandReading> readings;
    try {
        readings.push_back(readBand(engine(0), image.rows(0, cuts[0]), 0, scale, pixelsPerInch));
    } catch (...) {
        second.wait();
        throw;
    }
    readings.push_back(second.get());
    return readings;
}

PictureTextReader::PictureTextReader() : impl_(std::make_unique<Impl>()) {
    impl_->engine(0);
}

PictureTextReader::~PictureTextReader() = default;

PictureTextReader::Result PictureTextReader::read(const Bitmap& image, int pixelsPerInch) {
    if (image.isEmpty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return {};
    WorkingImage working = workingImage(image);
    int width = image.width, height = image.height;

    std::vector<BandReading> readings = impl_->readBands(working.grey, pixelsPerInch);
    Result page;
    std::size_t words = 0, wordedLines = 0, verticalLines = 0;
    long confidenceSum = 0;
    for (const BandReading& reading : readings) {
        words += reading.words;
        wordedLines += reading.wordedLines;
        verticalLines += reading.verticalLines;
        confidenceSum += static_cast<long>(reading.confidence) * static_cast<long>(reading.words);
    }
    if (words == 0 || confidenceSum < static_cast<long>(uprightConfidence * words) ||
        2 * verticalLines > wordedLines) {
        // Read as it lies, the picture gives little the engine trusts, or text running down the
        // picture: it may be on its side or upside down.
        SerialParallelRegions serial;
        Engine* finder = impl_->orientationFinder();
        if (const auto turns = finder ? finder->uprightTurns(working.grey) : std::nullopt;
            turns && *turns != 0) {
            const Bitmap upright = image.turned(*turns);
            working = workingImage(upright);
            width = upright.width;
            height = upright.height;
            readings = impl_->readBands(working.grey, pixelsPerInch);
            page.quarterTurns = *turns;
        }
    }

    // Rectangles relative to the whole (turned) picture, not to the paper cut out of it.
    for (BandReading& reading : readings)
        for (BandLine& line : reading.lines) {
            const PixelBox box = line.box.shifted(working.area.left, working.area.top);
            page.lines.push_back(
                Line{std::move(line.text), Rect{static_cast<double>(box.left) / width,
                                                static_cast<double>(box.top) / height,
                                                static_cast<double>(box.width()) / width,
                                                static_cast<double>(box.height()) / height}});
        }
    return page;
}

} // namespace cuvo::document
