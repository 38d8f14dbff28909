#include "PictureTextReader.h"

#include "GreyImage.h"
#include "TextRepair.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/TextRecognizer.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace cuvo::document {

namespace {

using platform::Bitmap;
namespace Cancellation = platform::Cancellation;
using platform::Rect;
using platform::TextRecognitionError;
using platform::TextRecognizer;
using TextRepair::Symbol;
using TextRepair::Word;

// Full automatic page segmentation: recipe pages mix headings, lists, columns and pictures, and
// only this mode finds picture blocks. Measured on the project's recipe screenshots and scans,
// the single-column and single-block modes read the same lines no better and are no faster; the
// sparse modes split list bullets and step numbers from their lines.
constexpr auto pageSegmentation = TextRecognizer::PageSegmentation::automatic;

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

// The lines that the engine read in text blocks, with their words and marks.
std::vector<EngineLine> linesOf(platform::RecognizedText& text) {
    std::vector<EngineLine> lines;
    int paragraph = 0;
    for (platform::RecognizedBlock& block : text.blocks) {
        if (block.isPicture)
            continue;
        for (platform::RecognizedLine& read : block.lines) {
            if (!lines.empty() && read.startsParagraph)
                ++paragraph;
            EngineLine line;
            line.paragraph = paragraph;
            line.box = read.box;
            if (read.rowHeight > 0 && read.baseline) {
                const double baseline = (read.baseline->y1 + read.baseline->y2) / 2.0;
                line.typeExtent =
                    std::pair{static_cast<int>(std::lround(baseline - read.rowHeight)),
                              static_cast<int>(std::lround(baseline - read.descenders))};
            }
            for (platform::RecognizedWord& readWord : read.words) {
                Word word;
                word.box = readWord.box;
                for (platform::RecognizedSymbol& symbol : readWord.symbols) {
                    word.text += symbol.text;
                    word.symbols.push_back(Symbol{std::move(symbol.text), symbol.box});
                }
                line.words.push_back(std::move(word));
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// The lines of `image` with their words and marks; `confidence` gets the words' mean.
std::vector<EngineLine> read(TextRecognizer& engine, const GreyImage& image, int pixelsPerInch,
                             int& confidence) {
    platform::RecognizedText text =
        engine.recognize(image, TextRecognizer::Settings{pageSegmentation, pixelsPerInch, {}});
    confidence = text.meanConfidence;
    return linesOf(text);
}

// The digits of a fraction: numerator and denominator drawn in two boxes of `image`, their ink
// darker than `level`.
std::optional<std::pair<char, char>> fractionDigits(TextRecognizer& engine, const GreyImage& image,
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
    const platform::RecognizedText text = engine.recognize(
        line,
        TextRecognizer::Settings{TextRecognizer::PageSegmentation::singleLine, 0, "0123456789"});
    std::string reading;
    for (const platform::RecognizedBlock& block : text.blocks)
        for (const platform::RecognizedLine& readLine : block.lines)
            for (const platform::RecognizedWord& word : readLine.words)
                for (const platform::RecognizedSymbol& symbol : word.symbols)
                    for (char c : symbol.text)
                        if (c >= '0' && c <= '9')
                            reading += c;
    if (reading.size() != 2)
        return std::nullopt;
    return std::pair{reading[0], reading[1]};
}

// Clockwise right angles that turn `image` upright, when the engine is sure.
std::optional<int> uprightTurns(TextRecognizer& finder, const GreyImage& image) {
    const std::optional<TextRecognizer::Orientation> found = finder.orientation(image);
    if (!found || found->confidence < orientationConfidence)
        return std::nullopt;
    // The engine gives the angle the text is turned by clockwise; turning it back is the rest of
    // the full turn.
    return (4 - (found->degrees / 90) % 4) % 4;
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
    bool uncertainAmount = false;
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

BandReading readBand(TextRecognizer& engine, const GreyImage& band, int top, double scale,
                     int pixelsPerInch) {
    BandReading reading;
    std::optional<GreyImage> scaledBand;
    if (scale != 1)
        scaledBand = band.scaled(scale);
    if (!scaledBand)
        scale = 1;
    std::vector<EngineLine> lines =
        read(engine, scaledBand ? *scaledBand : band,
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
            return fractionDigits(engine, repaired, numerator, denominator, level);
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
            TextRepair::repairGrams(words);
            TextRepair::repairSmallCapitals(words);
            if (TextRepair::isNoise(words))
                continue;
            const bool uncertainAmount = TextRepair::amountInDoubt(words);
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
            reading.lines.push_back(
                BandLine{std::move(text), box.shifted(0, top), uncertainAmount});
        }
    }
    return reading;
}

} // namespace

struct PictureTextReader::Impl {
    // One engine per band; the second is loaded on first use, on the thread that reads with it.
    std::unique_ptr<TextRecognizer> engines[bandCount];
    std::unique_ptr<TextRecognizer> orientation;
    bool orientationUnavailable = false;

    // The orientation finder, loaded on first use; nullptr when its model is not installed (the
    // picture is then read as it lies).
    TextRecognizer* orientationFinder() {
        if (!orientation && !orientationUnavailable) {
            try {
                orientation = std::make_unique<TextRecognizer>(TextRecognizer::Model::orientation);
            } catch (const TextRecognitionError&) {
                orientationUnavailable = true;
            }
        }
        return orientation.get();
    }

    TextRecognizer& engine(int band) {
        if (!engines[band])
            engines[band] = std::make_unique<TextRecognizer>(TextRecognizer::Model::english);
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
        TextRecognizer* finder = impl_->orientationFinder();
        if (const auto turns = finder ? uprightTurns(*finder, working.grey) : std::nullopt;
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
            page.lines.push_back(Line{std::move(line.text),
                                      Rect{static_cast<double>(box.left) / width,
                                           static_cast<double>(box.top) / height,
                                           static_cast<double>(box.width()) / width,
                                           static_cast<double>(box.height()) / height},
                                      line.uncertainAmount});
        }
    return page;
}

} // namespace cuvo::document
