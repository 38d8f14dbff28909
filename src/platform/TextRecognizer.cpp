/*
 * Wraps the Tesseract engine, loaded at run time, so a recogniser set up for English text or for
 * orientation can read a grey bitmap. loadEngine resolves the engine's functions once per process
 * into file-level pointers. Each constructor calls it first, so a missing library or symbol is
 * thrown as TextRecognitionError before any engine call. recognize and orientation each put the
 * image on the recogniser's single engine instance and run the engine with OpenMP parallel regions
 * turned off for the calling thread. The engine is cleared on every exit path. recognize then
 * walks the result iterator one symbol at a time, building nested blocks, lines, words and
 * symbols.
 */
#include "cuvo/platform/TextRecognizer.h"

#include "TesseractLibrary.h"
#include "cuvo/platform/Cancellation.h"

#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string>
#include <tesseract/capi.h>
#include <utility>

namespace cuvo::platform {

namespace {

// The engine's functions are called through these pointers, named as the functions are so that
// the calls read as usual; they are set once, in loadEngine(), and only read after it.
#define CUVO_TESSERACT_FUNCTIONS(X)                                                                \
    X(TessBaseAPIClear)                                                                            \
    X(TessBaseAPICreate)                                                                           \
    X(TessBaseAPIDelete)                                                                           \
    X(TessBaseAPIDetectOrientationScript)                                                          \
    X(TessBaseAPIGetIterator)                                                                      \
    X(TessBaseAPIInit2)                                                                            \
    X(TessBaseAPIMeanTextConf)                                                                     \
    X(TessBaseAPIRecognize)                                                                        \
    X(TessBaseAPISetImage)                                                                         \
    X(TessBaseAPISetPageSegMode)                                                                   \
    X(TessBaseAPISetSourceResolution)                                                              \
    X(TessBaseAPISetVariable)                                                                      \
    X(TessDeleteText)                                                                              \
    X(TessMonitorCreate)                                                                           \
    X(TessMonitorDelete)                                                                           \
    X(TessMonitorSetCancelFunc)                                                                    \
    X(TessPageIteratorBaseline)                                                                    \
    X(TessPageIteratorBlockType)                                                                   \
    X(TessPageIteratorBoundingBox)                                                                 \
    X(TessPageIteratorIsAtBeginningOf)                                                             \
    X(TessResultIteratorDelete)                                                                    \
    X(TessResultIteratorGetPageIteratorConst)                                                      \
    X(TessResultIteratorGetUTF8Text)                                                               \
    X(TessResultIteratorNext)

// The macros' argument is a name being declared or spelt out, which parentheses would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CUVO_TESSERACT_POINTER(name) decltype(&::name) name = nullptr;
// Expands to one null pointer per listed function, each typed from its declaration in
// tesseract/capi.h, so a call with the wrong arguments fails to compile instead of failing at run
// time.
CUVO_TESSERACT_FUNCTIONS(CUVO_TESSERACT_POINTER)
#undef CUVO_TESSERACT_POINTER
// NOLINTEND(bugprone-macro-parentheses)

// The size of a line's type has no C function: the engine's own C++ method is a plain function
// whose first argument is the iterator, as the Itanium C++ ABI of this platform passes `this`.
using RowAttributes = void (*)(const TessPageIterator*, float* rowHeight, float* descenders,
                               float* ascenders);
// Looked up with dlsym by this exact exported name; if it is absent, loadEngine fails just as it
// does for a missing C function.
constexpr const char* rowAttributesSymbol = "_ZNK9tesseract12PageIterator13RowAttributesEPfS1_S1_";
RowAttributes pageIteratorRowAttributes = nullptr;

// The OpenMP runtime that the engine's parallel loops use, when it is built with one.
using SetMaxActiveLevels = void (*)(int);
using GetMaxActiveLevels = int (*)();
// Both stay null when dlsym finds neither name. loadEngine does not count that as a failure, and
// SerialParallelRegions then changes nothing.
SetMaxActiveLevels setMaxActiveLevels = nullptr;
GetMaxActiveLevels getMaxActiveLevels = nullptr;

// Loads the engine and finds its functions, once; throws TextRecognitionError when it cannot.
void loadEngine() {
    // failure is static so every later call rethrows the first call's message: call_once marks
    // itself done even after a failed load, so the load is never retried.
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        void* library = TesseractLibrary::handle();
        if (!library) {
            failure = std::string("Text recognition is not available: the Tesseract library (") +
                      TesseractLibrary::fileName() + ") could not be loaded.";
            return;
        }
        // Only the first missing name is recorded, so the message names the earliest absent
        // function in list order; the remaining lookups still run and leave their pointers null.
        const auto find = [&](const char* name) {
            void* function = ::dlsym(library, name);
            if (!function && failure.empty())
                failure = std::string("Text recognition is not available: the Tesseract library "
                                      "has no function ") +
                          name + ".";
            return function;
        };
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CUVO_TESSERACT_FIND(name) name = reinterpret_cast<decltype(name)>(find(#name));
        // Assigns every listed pointer in turn; #name makes the exported name a string, e.g.
        // find("TessBaseAPICreate").
        CUVO_TESSERACT_FUNCTIONS(CUVO_TESSERACT_FIND)
#undef CUVO_TESSERACT_FIND
        // NOLINTEND(bugprone-macro-parentheses)
        pageIteratorRowAttributes =
            reinterpret_cast<RowAttributes>(::dlsym(library, rowAttributesSymbol));
        if (!pageIteratorRowAttributes && failure.empty())
            failure = "Text recognition is not available: the Tesseract library has no function "
                      "tesseract::PageIterator::RowAttributes.";
        // No failure is recorded for these two, so either may remain null.
        setMaxActiveLevels =
            reinterpret_cast<SetMaxActiveLevels>(::dlsym(library, "omp_set_max_active_levels"));
        getMaxActiveLevels =
            reinterpret_cast<GetMaxActiveLevels>(::dlsym(library, "omp_get_max_active_levels"));
    });
    // Checked after call_once returns, so concurrent first callers wait for the load and then all
    // see the same result.
    if (!failure.empty())
        throw TextRecognitionError(failure);
}

// The engine's parallel loops start teams of threads sized for many cores; on a small machine,
// and beside another recogniser reading on another core, they spin against each other and a page
// costs three times as long. While it reads, the calling thread's parallel regions are made
// inactive (a setting of that thread alone, restored afterwards).
class SerialParallelRegions {
public:
    SerialParallelRegions() {
        // An engine built without OpenMP has nothing to set.
        if (setMaxActiveLevels && getMaxActiveLevels) {
            // The current limit is saved before it is set to zero, so the destructor restores
            // exactly what the thread had, e.g. a limit of 3 is 3 again after the reading.
            previous_ = getMaxActiveLevels();
            setMaxActiveLevels(0);
        }
    }
    ~SerialParallelRegions() {
        if (setMaxActiveLevels && getMaxActiveLevels)
            setMaxActiveLevels(previous_);
    }
    SerialParallelRegions(const SerialParallelRegions&) = delete;
    SerialParallelRegions& operator=(const SerialParallelRegions&) = delete;

private:
    // Read only when both OpenMP pointers exist, and in that case the constructor has already
    // overwritten it. The pointers never change after loadEngine, so the constructor and
    // destructor always take the same branch.
    int previous_ = 1;
};

// These deleters let unique_ptr release engine objects through the loaded pointers, which are
// non-null once loadEngine has succeeded; release then happens on every return and every throw.
struct ApiDeleter {
    void operator()(TessBaseAPI* api) const { TessBaseAPIDelete(api); }
};
struct MonitorDeleter {
    void operator()(ETEXT_DESC* monitor) const { TessMonitorDelete(monitor); }
};
struct IteratorDeleter {
    void operator()(TessResultIterator* iterator) const { TessResultIteratorDelete(iterator); }
};
struct TextDeleter {
    void operator()(char* text) const { TessDeleteText(text); }
};
using Text = std::unique_ptr<char, TextDeleter>;

// The image and the results of a reading are let go however the reading ends.
class ClearedAfter {
public:
    explicit ClearedAfter(TessBaseAPI* api) : api_(api) {}
    // Drops the image set by setImage and any results, so the next call starts from nothing. As a
    // destructor it also runs when recognize throws on cancellation or failure.
    ~ClearedAfter() { TessBaseAPIClear(api_); }
    ClearedAfter(const ClearedAfter&) = delete;
    ClearedAfter& operator=(const ClearedAfter&) = delete;

private:
    TessBaseAPI* api_;
};

// Called by the engine on the recognising thread, between words.
bool shouldCancel(void*, int) {
    // Returning true asks the engine to stop; the engine's two arguments are not needed here.
    return Cancellation::isRequested();
}

// Strips every trailing newline and carriage return, e.g. "a\r\n" becomes "a"; a symbol made only
// of terminators becomes empty.
std::string withoutLineTerminator(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Rejects an empty bitmap, or one whose buffer is shorter than width times height; the product is
// taken in size_t so large dimensions such as 70000 by 70000 do not overflow.
bool holdsItsPixels(const GreyBitmap& image) {
    return !image.isEmpty() &&
           image.pixels.size() >= static_cast<std::size_t>(image.width) * image.height;
}

void setImage(TessBaseAPI* api, const GreyBitmap& image) {
    // One byte per pixel, with a row stride equal to the width: this matches the tightly packed
    // buffer that holdsItsPixels checks.
    TessBaseAPISetImage(api, image.pixels.data(), image.width, image.height, 1, image.width);
}

// The engine's reading, symbol by symbol, grouped as the engine groups it.
std::vector<RecognizedBlock> blocksOf(TessBaseAPI* api) {
    std::vector<RecognizedBlock> blocks;
    // A null iterator yields an empty list.
    const std::unique_ptr<TessResultIterator, IteratorDeleter> it(TessBaseAPIGetIterator(api));
    if (!it)
        return blocks;
    const TessPageIterator* page = TessResultIteratorGetPageIteratorConst(it.get());
    // The iterator starts on the first symbol, so the body runs before the first Next. Each pass
    // appends at most one symbol, and opens a new block, line or word only when one begins there
    // or none is open yet.
    do {
        const Text text(TessResultIteratorGetUTF8Text(it.get(), tesseract::RIL_SYMBOL));
        PixelBox box;
        // Symbols with no text or no box are skipped. In a do-while, continue still evaluates the
        // Next call in the condition, so the walk moves on to the next symbol.
        if (!text || !TessPageIteratorBoundingBox(page, tesseract::RIL_SYMBOL, &box.left, &box.top,
                                                  &box.right, &box.bottom))
            continue;
        const bool isPicture = tesseract::PTIsImageType(TessPageIteratorBlockType(page));
        // A change in the picture flag also starts a block, so text symbols and picture symbols
        // never share a block.
        if (blocks.empty() || TessPageIteratorIsAtBeginningOf(page, tesseract::RIL_BLOCK) ||
            blocks.back().isPicture != isPicture)
            blocks.push_back(RecognizedBlock{isPicture, {}});
        RecognizedBlock& block = blocks.back();
        // A freshly opened block has no lines, so its first symbol opens a line even where the
        // iterator reports no line start, e.g. after a picture-flag change in mid-line.
        if (block.lines.empty() || TessPageIteratorIsAtBeginningOf(page, tesseract::RIL_TEXTLINE)) {
            RecognizedLine line;
            line.startsParagraph = TessPageIteratorIsAtBeginningOf(page, tesseract::RIL_PARA);
            TessPageIteratorBoundingBox(page, tesseract::RIL_TEXTLINE, &line.box.left,
                                        &line.box.top, &line.box.right, &line.box.bottom);
            // line.baseline keeps its default when the engine returns false for the line.
            if (TextBaseline baseline;
                TessPageIteratorBaseline(page, tesseract::RIL_TEXTLINE, &baseline.x1, &baseline.y1,
                                         &baseline.x2, &baseline.y2))
                line.baseline = baseline;
            // Called without a null check, because loadEngine throws unless this pointer was
            // found.
            pageIteratorRowAttributes(page, &line.rowHeight, &line.descenders, &line.ascenders);
            block.lines.push_back(std::move(line));
        }
        RecognizedLine& line = block.lines.back();
        // Likewise, a new line's first symbol always opens a word, even where no word start is
        // reported.
        if (line.words.empty() || TessPageIteratorIsAtBeginningOf(page, tesseract::RIL_WORD)) {
            RecognizedWord word;
            TessPageIteratorBoundingBox(page, tesseract::RIL_WORD, &word.box.left, &word.box.top,
                                        &word.box.right, &word.box.bottom);
            line.words.push_back(std::move(word));
        }
        line.words.back().symbols.push_back(
            RecognizedSymbol{withoutLineTerminator(text.get()), box});
    } while (TessResultIteratorNext(it.get(), tesseract::RIL_SYMBOL));
    return blocks;
}

} // namespace

struct TextRecognizer::Impl {
    std::unique_ptr<TessBaseAPI, ApiDeleter> api;
};

TextRecognizer::TextRecognizer(Model model) : impl_(std::make_unique<Impl>()) {
    // Must come first: every engine call below goes through the pointers it fills.
    loadEngine();
    impl_->api.reset(TessBaseAPICreate());
    if (!impl_->api)
        throw TextRecognitionError("Text recognition is not available: Tesseract could not start.");
    TessBaseAPI* api = impl_->api.get();
    // The engine's diagnostics would otherwise go to stderr.
    TessBaseAPISetVariable(api, "debug_file", "/dev/null");
    // Init2 returns 0 on success. The English data is loaded for the LSTM engine and the
    // orientation data for the legacy engine.
    const bool loaded =
        model == Model::english
            ? TessBaseAPIInit2(api, nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0
            // Only the legacy engine tells orientation.
            : TessBaseAPIInit2(api, nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) == 0;
    if (!loaded)
        throw TextRecognitionError(
            model == Model::english
                ? "Text recognition is not available: the English language data for Tesseract "
                  "could not be loaded."
                : "Text recognition is not available: the orientation data for Tesseract could "
                  "not be loaded.");
}

TextRecognizer::~TextRecognizer() = default;

RecognizedText TextRecognizer::recognize(const GreyBitmap& image, const Settings& settings) {
    RecognizedText result;
    if (!holdsItsPixels(image))
        return result;
    TessBaseAPI* api = impl_->api.get();
    // Declared before any engine call, so parallel regions stay off through setup and recognition.
    // Being destroyed last, it restores the limit only after ClearedAfter has cleared the engine.
    const SerialParallelRegions serial;
    TessBaseAPISetPageSegMode(api, settings.segmentation == PageSegmentation::singleLine
                                       ? tesseract::PSM_SINGLE_LINE
                                       : tesseract::PSM_AUTO);
    // Set on every call, so an earlier call's list does not carry over into this reading.
    TessBaseAPISetVariable(api, "tessedit_char_whitelist", settings.allowedCharacters.c_str());
    setImage(api, image);
    // Constructed right after setImage, so clearing covers every exit from here on, including the
    // throws below.
    const ClearedAfter cleared(api);
    // Values of zero or less are not passed to the engine.
    if (settings.pixelsPerInch > 0)
        TessBaseAPISetSourceResolution(api, settings.pixelsPerInch);

    const std::unique_ptr<ETEXT_DESC, MonitorDeleter> monitor(TessMonitorCreate());
    if (!monitor)
        throw TextRecognitionError("Text recognition failed.");
    TessMonitorSetCancelFunc(monitor.get(), shouldCancel);
    // Cancellation is checked before status, so a cancel gives its own message even when the
    // engine returned success.
    const int status = TessBaseAPIRecognize(api, monitor.get());
    if (Cancellation::isRequested())
        throw TextRecognitionError("Text recognition was cancelled.");
    if (status != 0)
        throw TextRecognitionError("Text recognition failed.");
    result.meanConfidence = TessBaseAPIMeanTextConf(api);
    // Confidence and blocks are read before ClearedAfter's destructor runs, while the engine still
    // holds the results.
    result.blocks = blocksOf(api);
    return result;
}

std::optional<TextRecognizer::Orientation> TextRecognizer::orientation(const GreyBitmap& image) {
    if (!holdsItsPixels(image))
        return std::nullopt;
    TessBaseAPI* api = impl_->api.get();
    const SerialParallelRegions serial;
    // OSD-only segmentation; the script outputs are discarded by passing null. The result is
    // nullopt for an empty bitmap or when detection reports failure.
    TessBaseAPISetPageSegMode(api, tesseract::PSM_OSD_ONLY);
    setImage(api, image);
    const ClearedAfter cleared(api);
    Orientation found;
    if (!TessBaseAPIDetectOrientationScript(api, &found.degrees, &found.confidence, nullptr,
                                            nullptr))
        return std::nullopt;
    return found;
}

} // namespace cuvo::platform
