#include "platform/TextRecognizer.h"

#include "platform/Cancellation.h"

#include <algorithm>
#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/publictypes.h>
#include <tesseract/resultiterator.h>

namespace {

constexpr const char* language = "eng";

// Full automatic page segmentation: recipe pages mix headings, lists, two columns and pictures,
// and the blocks it finds keep columns apart (the reading order joins them again).
constexpr tesseract::PageSegMode pageSegmentation = tesseract::PSM_AUTO;

// Called by the engine on the recognising thread, between words.
bool shouldCancel(void*, int) {
    return Cancellation::isRequested();
}

// The engine's input: 8-bit grey, each pixel laid over white by its alpha, so transparent parts
// of an image read as paper rather than as black.
std::vector<unsigned char> greyPixels(const Bitmap& image) {
    std::vector<unsigned char> grey(static_cast<std::size_t>(image.width) * image.height);
    const std::uint8_t* p = image.pixels.data();
    for (std::size_t i = 0; i < grey.size(); ++i, p += 4) {
        const unsigned luminance = (p[0] * 299u + p[1] * 587u + p[2] * 114u) / 1000u;
        const unsigned alpha = p[3];
        grey[i] = static_cast<unsigned char>((luminance * alpha + 255u * (255u - alpha)) / 255u);
    }
    return grey;
}

std::string withoutLineTerminator(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

struct TextRecognizer::Impl {
    tesseract::TessBaseAPI api;
};

TextRecognizer::TextRecognizer() : impl_(std::make_unique<Impl>()) {
    // The engine's diagnostics would otherwise go to stderr.
    impl_->api.SetVariable("debug_file", "/dev/null");
    if (impl_->api.Init(nullptr, language, tesseract::OEM_LSTM_ONLY) != 0)
        throw TextRecognitionError("Text recognition is not available: the English language "
                                   "data for Tesseract could not be loaded.");
    impl_->api.SetPageSegMode(pageSegmentation);
}

TextRecognizer::~TextRecognizer() {
    if (impl_)
        impl_->api.End();
}

std::vector<RecognizedLine> TextRecognizer::recognize(const Bitmap& image, int pixelsPerInch) {
    if (image.isEmpty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return {};
    tesseract::TessBaseAPI& api = impl_->api;
    const std::vector<unsigned char> grey = greyPixels(image);
    api.SetImage(grey.data(), image.width, image.height, 1, image.width);
    api.SetSourceResolution(std::max(pixelsPerInch, 1));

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

    std::vector<RecognizedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> iterator(api.GetIterator());
    if (iterator) {
        const double width = image.width;
        const double height = image.height;
        do {
            if (tesseract::PTIsImageType(iterator->BlockType()))
                continue;
            std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text)
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!iterator->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            RecognizedLine line;
            line.text = repairedReading(withoutLineTerminator(text.get()));
            line.rect =
                Rect{left / width, top / height, (right - left) / width, (bottom - top) / height};
            lines.push_back(std::move(line));
        } while (iterator->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return lines;
}

std::string TextRecognizer::repairedReading(std::string_view reading) {
    return std::string(reading);
}
