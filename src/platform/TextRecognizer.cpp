#include "cuvo/platform/TextRecognizer.h"

#include "cuvo/platform/Cancellation.h"

#include <algorithm>
#include <leptonica/allheaders.h>
#include <map>
#include <memory>
#include <optional>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/publictypes.h>
#include <tesseract/resultiterator.h>
#include <utility>

namespace cuvo::platform {

namespace {

constexpr const char* language = "eng";

// Full automatic page segmentation: recipe pages mix headings, lists, columns and pictures, and
// only this mode finds picture blocks. Measured on the project's recipe screenshots and scans,
// the single-column and single-block modes read the same lines no better and are no faster; the
// sparse modes split list bullets and step numbers from their lines.
constexpr tesseract::PageSegMode pageSegmentation = tesseract::PSM_AUTO;

// A gap between two words wider than this many line heights separates two observations (the
// engine joins lines of side-by-side columns; the reading order puts them back in order).
constexpr double columnGap = 2.0;

// Round list bullets: the engine's English model has no "•" and reads them as a letter or a
// sign. A leading mark that is a small, solid, round blob is a bullet whatever it was read as.
constexpr const char* bullet = "•";
constexpr double bulletMinimumHeight = 0.2;  // of the line's height: smaller dots are full stops
constexpr double bulletMaximumHeight = 0.42; // lower-case letters stand taller
constexpr double bulletMinimumAspect = 0.75;
constexpr double bulletMaximumAspect = 1.33;
// A sharp disc covers π/4 of its box; enlarged small type blurs it to little more than half.
// Letters of that size cover less.
constexpr double bulletMinimumInk = 0.5;

// Vulgar fractions: the model has no "½" and reads them as "%", "Y%", "¥%" and the like. Where a
// word holds such a reading, its picture is searched for a small raised digit followed by a
// small lowered one, and both are read as digits on their own.
// "Y" starts real words too ("Yield", "Yogurt"): it counts only in a word of at most
// `shortMisreading` marks.
constexpr std::string_view fractionMisreadings[] = {"%", "¥"};
constexpr std::string_view shortFractionMisreading = "Y";
constexpr std::size_t shortMisreading = 3;
constexpr double fractionDigitMaximumHeight = 0.7; // of the tallest mark in the word
constexpr int digitScale = 4;                      // small digits are read enlarged…
constexpr int digitBorder = 12;                    // …with a margin of paper around them
const std::map<std::pair<char, char>, std::string_view> vulgarFractions = {
    {{'1', '2'}, "½"}, {{'1', '4'}, "¼"}, {{'3', '4'}, "¾"}, {{'1', '3'}, "⅓"}, {{'2', '3'}, "⅔"},
    {{'1', '8'}, "⅛"}, {{'3', '8'}, "⅜"}, {{'5', '8'}, "⅝"}, {{'7', '8'}, "⅞"}};

// Pages whose lines are typically lower than this many pixels are read again enlarged by
// `enlargement`, unless that would make them longer than `maximumEnlargedSide`.
constexpr int smallTypeLineHeight = 24;
constexpr int enlargement = 2;
constexpr int maximumEnlargedSide = 6000;

// Grey levels below this are ink.
constexpr unsigned char inkLevel = 128;

struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    PixelBox united(const PixelBox& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
};

struct Symbol {
    std::string text;
    PixelBox box;
};

struct Word {
    std::vector<Symbol> symbols;
    PixelBox box;
    std::string text;
};

struct Line {
    std::vector<Word> words;
    PixelBox box;
};

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    unsigned char at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Called by the engine on the recognising thread, between words.
bool shouldCancel(void*, int) {
    return Cancellation::isRequested();
}

// The engine's input: 8-bit grey, each pixel laid over white by its alpha, so transparent parts
// of an image read as paper rather than as black.
GreyImage greyImage(const Bitmap& image) {
    GreyImage grey{image.width, image.height, {}};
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

PixelBox clipped(PixelBox box, const GreyImage& image) {
    box.left = std::clamp(box.left, 0, image.width);
    box.right = std::clamp(box.right, 0, image.width);
    box.top = std::clamp(box.top, 0, image.height);
    box.bottom = std::clamp(box.bottom, 0, image.height);
    return box;
}

double inkShare(const GreyImage& image, PixelBox box) {
    box = clipped(box, image);
    if (box.width() <= 0 || box.height() <= 0)
        return 0;
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            ink += image.at(x, y) < inkLevel;
    return static_cast<double>(ink) / (box.width() * box.height());
}

// The bounding boxes of the 8-connected ink marks inside `area`, left to right.
std::vector<PixelBox> inkMarks(const GreyImage& image, PixelBox area) {
    area = clipped(area, image);
    const int w = area.width(), h = area.height();
    std::vector<PixelBox> marks;
    if (w <= 0 || h <= 0)
        return marks;
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[y * w + x] || image.at(area.left + x, area.top + y) >= inkLevel)
                continue;
            PixelBox mark{x, y, x + 1, y + 1};
            seen[y * w + x] = 1;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                mark = mark.united({cx, cy, cx + 1, cy + 1});
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx])
                            continue;
                        seen[ny * w + nx] = 1;
                        if (image.at(area.left + nx, area.top + ny) < inkLevel)
                            stack.push_back({nx, ny});
                    }
            }
            marks.push_back({mark.left + area.left, mark.top + area.top, mark.right + area.left,
                             mark.bottom + area.top});
        }
    }
    std::sort(marks.begin(), marks.end(),
              [](const PixelBox& a, const PixelBox& b) { return a.left < b.left; });
    return marks;
}

bool isDigit(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isAsciiAlphanumeric(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

std::optional<int> medianLineHeight(const std::vector<Line>& lines) {
    std::vector<int> heights;
    for (const Line& line : lines)
        heights.push_back(line.box.height());
    if (heights.empty())
        return std::nullopt;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

std::optional<GreyImage> enlarged(const GreyImage& image, int factor) {
    Pix* pix = pixCreate(image.width, image.height, 8);
    if (!pix)
        return std::nullopt;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            pixSetPixel(pix, x, y, image.at(x, y));
    Pix* large = pixScaleGrayLI(pix, factor, factor);
    pixDestroy(&pix);
    if (!large)
        return std::nullopt;
    GreyImage result{
        static_cast<int>(pixGetWidth(large)), static_cast<int>(pixGetHeight(large)), {}};
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            l_uint32 value = 255;
            pixGetPixel(large, x, y, &value);
            result.pixels[static_cast<std::size_t>(y) * result.width + x] =
                static_cast<unsigned char>(value);
        }
    pixDestroy(&large);
    return result;
}

std::string withoutLineTerminator(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

struct TextRecognizer::Impl {
    tesseract::TessBaseAPI api;

    std::vector<Line> readPage(const GreyImage& grey, int pixelsPerInch);
    std::vector<Line> readLines();
    bool looksLikeBullet(const GreyImage& image, const Symbol& symbol, const PixelBox& line) const;
    void repairBullet(const GreyImage& image, std::vector<Word>& words, const PixelBox& line);
    std::optional<std::string> fractionReading(const GreyImage& image, const Word& word,
                                               const PixelBox& line);
    std::optional<char> digitIn(const GreyImage& image, const PixelBox& box);
};

std::vector<Line> TextRecognizer::Impl::readLines() {
    std::vector<Line> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return lines;
    do {
        if (tesseract::PTIsImageType(it->BlockType()))
            continue;
        std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!text || !it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
            continue;
        if (lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            Line line;
            it->BoundingBox(tesseract::RIL_TEXTLINE, &line.box.left, &line.box.top, &line.box.right,
                            &line.box.bottom);
            lines.push_back(std::move(line));
        }
        Line& line = lines.back();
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

bool TextRecognizer::Impl::looksLikeBullet(const GreyImage& image, const Symbol& symbol,
                                           const PixelBox& line) const {
    const PixelBox& box = symbol.box;
    if (box.width() <= 0 || box.height() <= 0 || line.height() <= 0)
        return false;
    const double aspect = static_cast<double>(box.width()) / box.height();
    return box.height() >= bulletMinimumHeight * line.height() &&
           box.height() <= bulletMaximumHeight * line.height() && aspect >= bulletMinimumAspect &&
           aspect <= bulletMaximumAspect && inkShare(image, box) >= bulletMinimumInk;
}

void TextRecognizer::Impl::repairBullet(const GreyImage& image, std::vector<Word>& words,
                                        const PixelBox& line) {
    // A bullet between words ("Site • By Author") stands alone as a word of one mark.
    for (std::size_t i = 1; i < words.size(); ++i) {
        Word& word = words[i];
        if (word.symbols.size() == 1 && word.text != bullet &&
            looksLikeBullet(image, word.symbols[0], line)) {
            word.text = bullet;
            word.symbols[0].text = bullet;
        }
    }
    if (words.size() < 2 || words.front().symbols.empty())
        return;
    Word& first = words.front();
    if (first.text == bullet)
        return;
    // The engine may also cut one bullet into two signs ("*«"): then the word as a whole is it.
    const bool wholeWordIsBullet =
        std::none_of(first.symbols.begin(), first.symbols.end(),
                     [](const Symbol& s) { return isAsciiAlphanumeric(s.text); }) &&
        looksLikeBullet(image, Symbol{{}, first.box}, line);
    if (wholeWordIsBullet) {
        first.symbols.resize(1);
    } else if (!looksLikeBullet(image, first.symbols.front(), line)) {
        return;
    }
    // Signs the engine glued to the bullet are pieces of it when they start within it; what
    // starts beyond it (a number, a fraction) is a word of its own.
    const int bulletRight = first.symbols.front().box.right;
    Word rest;
    for (std::size_t i = 1; i < first.symbols.size(); ++i)
        if (first.symbols[i].box.left >= bulletRight || isAsciiAlphanumeric(first.symbols[i].text))
            rest.text += first.symbols[i].text, rest.symbols.push_back(first.symbols[i]);
    first.text = bullet;
    first.symbols.resize(1);
    first.symbols[0].text = bullet;
    if (!rest.symbols.empty()) {
        rest.box = rest.symbols.front().box;
        for (const Symbol& s : rest.symbols)
            rest.box = rest.box.united(s.box);
        words.insert(words.begin() + 1, std::move(rest));
    }
}

std::optional<char> TextRecognizer::Impl::digitIn(const GreyImage& image, const PixelBox& area) {
    const PixelBox box = clipped(area, image);
    if (box.width() <= 0 || box.height() <= 0)
        return std::nullopt;
    Pix* crop = pixCreate(box.width(), box.height(), 8);
    if (!crop)
        return std::nullopt;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            pixSetPixel(crop, x, y, image.at(box.left + x, box.top + y));
    Pix* large = pixScaleGrayLI(crop, digitScale, digitScale);
    pixDestroy(&crop);
    Pix* framed = large ? pixAddBorder(large, digitBorder, 255) : nullptr;
    pixDestroy(&large);
    if (!framed)
        return std::nullopt;
    api.SetImage(framed);
    std::unique_ptr<char[]> text(api.GetUTF8Text());
    pixDestroy(&framed);
    if (!text)
        return std::nullopt;
    const std::string reading = withoutLineTerminator(text.get());
    if (reading.size() != 1 || !isDigit(reading))
        return std::nullopt;
    return reading[0];
}

std::optional<std::string> TextRecognizer::Impl::fractionReading(const GreyImage& image,
                                                                 const Word& word,
                                                                 const PixelBox& line) {
    const std::vector<PixelBox> marks = inkMarks(image, word.box);
    if (marks.size() < 2)
        return std::nullopt;
    int tallest = 0, inkTop = word.box.bottom, inkBottom = word.box.top;
    for (const PixelBox& mark : marks) {
        tallest = std::max(tallest, mark.height());
        inkTop = std::min(inkTop, mark.top);
        inkBottom = std::max(inkBottom, mark.bottom);
    }
    const double middle = (inkTop + inkBottom) / 2.0;
    const auto isSmall = [&](const PixelBox& m) {
        return m.height() <= fractionDigitMaximumHeight * tallest && m.height() >= 3;
    };
    // A raised small mark, then a lowered one to its right.
    for (std::size_t n = 0; n < marks.size(); ++n) {
        const PixelBox& numerator = marks[n];
        if (!isSmall(numerator) || (numerator.top + numerator.bottom) / 2.0 >= middle)
            continue;
        for (std::size_t d = n + 1; d < marks.size(); ++d) {
            const PixelBox& denominator = marks[d];
            if (!isSmall(denominator) || (denominator.top + denominator.bottom) / 2.0 <= middle ||
                denominator.left <= numerator.left)
                continue;
            const auto top = digitIn(image, numerator);
            const auto bottom = top ? digitIn(image, denominator) : std::nullopt;
            if (!bottom)
                return std::nullopt;
            const auto fraction = vulgarFractions.find({*top, *bottom});
            if (fraction == vulgarFractions.end())
                return std::nullopt;
            // A list bullet the engine took into the word, and whole digits printed before the
            // fraction (full-height marks; the engine's boxes for them are too rough to go by),
            // stay.
            std::string reading;
            std::size_t wholeDigits = 0;
            for (std::size_t b = 0; b < n; ++b) {
                if (looksLikeBullet(image, Symbol{{}, marks[b]}, line))
                    reading = std::string(bullet) + " ";
                else if (!isSmall(marks[b]))
                    ++wholeDigits;
            }
            for (const Symbol& symbol : word.symbols) {
                if (wholeDigits == 0 || !isDigit(symbol.text))
                    break;
                reading += symbol.text;
                --wholeDigits;
            }
            return reading + std::string(fraction->second);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

TextRecognizer::TextRecognizer() : impl_(std::make_unique<Impl>()) {
    // The engine's diagnostics would otherwise go to stderr.
    impl_->api.SetVariable("debug_file", "/dev/null");
    if (impl_->api.Init(nullptr, language, tesseract::OEM_LSTM_ONLY) != 0)
        throw TextRecognitionError("Text recognition is not available: the English language "
                                   "data for Tesseract could not be loaded.");
}

TextRecognizer::~TextRecognizer() {
    if (impl_)
        impl_->api.End();
}

std::vector<Line> TextRecognizer::Impl::readPage(const GreyImage& grey, int pixelsPerInch) {
    api.SetPageSegMode(pageSegmentation);
    api.SetVariable("tessedit_char_whitelist", "");
    api.SetImage(grey.pixels.data(), grey.width, grey.height, 1, grey.width);
    if (pixelsPerInch > 0)
        api.SetSourceResolution(pixelsPerInch);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = shouldCancel;
    const int status = api.Recognize(&monitor);
    if (Cancellation::isRequested()) {
        api.Clear();
        throw TextRecognitionError("Text recognition was cancelled.");
    }
    if (status != 0) {
        api.Clear();
        throw TextRecognitionError("Text recognition failed.");
    }
    return readLines();
}

std::vector<RecognizedLine> TextRecognizer::recognize(const Bitmap& image, int pixelsPerInch) {
    if (image.isEmpty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return {};
    tesseract::TessBaseAPI& api = impl_->api;
    GreyImage grey = greyImage(image);
    std::vector<Line> lines = impl_->readPage(grey, pixelsPerInch);

    // Small type (a screenshot at one pixel per point) reads far better enlarged: the engine
    // then sees bullets and fractions whole. Read such a page once more at twice the size.
    if (const auto lineHeight = medianLineHeight(lines);
        lineHeight && *lineHeight < smallTypeLineHeight &&
        std::max(grey.width, grey.height) * enlargement <= maximumEnlargedSide) {
        if (std::optional<GreyImage> larger = enlarged(grey, enlargement)) {
            grey = std::move(*larger);
            lines = impl_->readPage(grey, pixelsPerInch > 0 ? pixelsPerInch * enlargement : 0);
        }
    }

    // From here the engine reads single digits for the fraction repair.
    api.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
    api.SetVariable("tessedit_char_whitelist", "0123456789");
    std::vector<RecognizedLine> result;
    const double width = grey.width;
    const double height = grey.height;
    for (Line& line : lines) {
        // Split at wide gaps: words side by side in two columns are two observations.
        std::vector<std::vector<Word>> segments;
        for (std::size_t i = 0; i < line.words.size(); ++i) {
            if (i == 0 || line.words[i].box.left - line.words[i - 1].box.right >
                              columnGap * line.box.height())
                segments.emplace_back();
            segments.back().push_back(std::move(line.words[i]));
        }
        for (std::vector<Word>& words : segments) {
            PixelBox box = words.front().box;
            for (const Word& word : words)
                box = box.united(word.box);
            impl_->repairBullet(grey, words, line.box);
            std::string text;
            for (Word& word : words) {
                const bool suspicious =
                    std::any_of(std::begin(fractionMisreadings), std::end(fractionMisreadings),
                                [&](std::string_view s) {
                                    return word.text.find(s) != std::string::npos;
                                }) ||
                    (word.symbols.size() <= shortMisreading &&
                     word.text.find(shortFractionMisreading) != std::string::npos);
                if (suspicious)
                    if (auto fraction = impl_->fractionReading(grey, word, line.box))
                        word.text = *fraction;
                if (!text.empty())
                    text += ' ';
                text += word.text;
            }
            result.push_back(
                RecognizedLine{std::move(text), Rect{box.left / width, box.top / height,
                                                     box.width() / width, box.height() / height}});
        }
    }
    api.Clear();
    return result;
}

} // namespace cuvo::platform
