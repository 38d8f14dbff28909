#include "cuvo/platform/PdfDocument.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace cuvo::platform {

// MuPDF reports failures by longjmp from fz_try/fz_catch. Every such block below lives in a small
// function that touches only C values, so no C++ destructor is ever jumped over.

namespace {

// MuPDF's cache of decoded fonts and images. A document is read once, page after page, so a
// small cache is enough; the default (256 MB) would let one import grow far beyond its needs.
constexpr std::size_t storeSize = 32u << 20;

// Everything MuPDF allocates for one document. Damaged or hostile files can ask for absurd
// amounts; past this MuPDF's allocations fail, which it reports as an error for that page.
constexpr std::size_t memoryLimit = 512u << 20;

// Pixel counts beyond this are refused before any drawing starts.
constexpr double maximumRenderedPixels = 100e6;

// MuPDF's default when a page has no usable media box (US Letter, in points).
constexpr fz_rect defaultMediaBox = {0, 0, 612, 792};

// Counts MuPDF's allocations so one document stays within memoryLimit. Each block carries its
// size in a header aligned like malloc's own blocks.
struct MemoryBudget {
    std::size_t used = 0;
};

constexpr std::size_t headerSize = alignof(std::max_align_t) > sizeof(std::size_t)
                                       ? alignof(std::max_align_t)
                                       : sizeof(std::size_t);

void* budgetMalloc(void* user, std::size_t size) {
    auto* budget = static_cast<MemoryBudget*>(user);
    if (size > memoryLimit || budget->used + size > memoryLimit)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + headerSize));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    budget->used += size;
    return block + headerSize;
}

void budgetFree(void* user, void* pointer) {
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - headerSize;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    static_cast<MemoryBudget*>(user)->used -= size;
    std::free(block);
}

void* budgetRealloc(void* user, void* pointer, std::size_t size) {
    if (!pointer)
        return budgetMalloc(user, size);
    if (size == 0) {
        budgetFree(user, pointer);
        return nullptr;
    }
    auto* budget = static_cast<MemoryBudget*>(user);
    auto* block = static_cast<unsigned char*>(pointer) - headerSize;
    std::size_t oldSize;
    std::memcpy(&oldSize, block, sizeof oldSize);
    if (size > memoryLimit || budget->used - oldSize + size > memoryLimit)
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + headerSize));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    budget->used = budget->used - oldSize + size;
    return grown + headerSize;
}

// MuPDF writes warnings and errors to stderr by default; the reader reports failures itself.
void ignoreMessage(void*, const char*) {}

// Why a document could not be opened.
enum class OpenFailure { none, damaged, locked };

fz_document* openDocument(fz_context* ctx, const unsigned char* data, std::size_t size,
                          OpenFailure* failure) {
    fz_stream* volatile stream = nullptr;
    fz_document* volatile document = nullptr;
    volatile OpenFailure why = OpenFailure::damaged;
    fz_try(ctx) {
        stream = fz_open_memory(ctx, data, size);
        // Straight to the PDF reader: whatever the bytes look like, no other format is tried.
        document = &pdf_open_document_with_stream(ctx, stream)->super;
        if (fz_needs_password(ctx, document) && !fz_authenticate_password(ctx, document, "")) {
            why = OpenFailure::locked;
            fz_throw(ctx, FZ_ERROR_GENERIC, "password required");
        }
        why = OpenFailure::none;
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx) {
        fz_drop_document(ctx, document);
        document = nullptr;
    }
    *failure = why;
    return document;
}

bool wasRepaired(fz_context* ctx, fz_document* document) {
    volatile int repaired = 0;
    fz_try(ctx) {
        repaired = pdf_was_repaired(ctx, pdf_document_from_fz_document(ctx, document));
    }
    fz_catch(ctx) {
        repaired = 1;
    }
    return repaired != 0;
}

int countPages(fz_context* ctx, fz_document* document) {
    volatile int count = -1;
    fz_try(ctx) {
        count = fz_count_pages(ctx, document);
    }
    fz_catch(ctx) {
        count = -1;
    }
    return count;
}

fz_page* loadPage(fz_context* ctx, fz_document* document, int index) {
    fz_page* volatile page = nullptr;
    fz_try(ctx) {
        page = fz_load_page(ctx, document, index);
    }
    fz_catch(ctx) {
        page = nullptr;
    }
    return page;
}

// The media box in MuPDF's page space: the PDF's MediaBox (in the PDF's own y-up space) through
// the page's transform, which flips y, applies the page rotation and moves the displayed origin
// to the top left.
fz_rect mediaBoxOf(fz_context* ctx, fz_page* page) {
    volatile fz_rect box = defaultMediaBox;
    fz_try(ctx) {
        pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page);
        if (pdfPage) {
            pdf_obj* array = pdf_dict_get_inheritable(ctx, pdfPage->obj, PDF_NAME(MediaBox));
            fz_rect userBox = pdf_is_array(ctx, array) && pdf_array_len(ctx, array) == 4
                                  ? pdf_to_rect(ctx, array)
                                  : defaultMediaBox;
            fz_rect ignored;
            fz_matrix transform;
            pdf_page_transform(ctx, pdfPage, &ignored, &transform);
            fz_rect transformed = fz_transform_rect(userBox, transform);
            box.x0 = transformed.x0;
            box.y0 = transformed.y0;
            box.x1 = transformed.x1;
            box.y1 = transformed.y1;
        }
    }
    fz_catch(ctx) {
        box.x0 = defaultMediaBox.x0;
        box.y0 = defaultMediaBox.y0;
        box.x1 = defaultMediaBox.x1;
        box.y1 = defaultMediaBox.y1;
    }
    return fz_rect{box.x0, box.y0, box.x1, box.y1};
}

fz_stext_page* newTextPage(fz_context* ctx, fz_page* page) {
    fz_stext_page* volatile textPage = nullptr;
    fz_stext_options options{};
    // Ligatures come out as their letters; white space as plain spaces.
    options.flags = 0;
    fz_try(ctx) {
        textPage = fz_new_stext_page_from_page(ctx, page, &options);
    }
    fz_catch(ctx) {
        textPage = nullptr;
    }
    return textPage;
}

fz_pixmap* drawPage(fz_context* ctx, fz_page* page, fz_matrix transform, int width, int height) {
    fz_pixmap* volatile pixmap = nullptr;
    fz_device* volatile device = nullptr;
    fz_try(ctx) {
        pixmap = fz_new_pixmap(ctx, fz_device_rgb(ctx), width, height, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, pixmap, 0xFF);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_page(ctx, page, device, transform, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, device);
    }
    fz_catch(ctx) {
        fz_drop_pixmap(ctx, pixmap);
        return nullptr;
    }
    return pixmap;
}

void appendUtf8(std::string& text, int codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
    char buffer[FZ_UTFMAX];
    int length = fz_runetochar(buffer, codePoint);
    text.append(buffer, static_cast<std::size_t>(length));
}

// MuPDF keeps coordinates in single precision. A float taken as the shortest decimal that reads
// back as it is the number the file wrote (0.4, not 0.4000000059604645), so sizes computed from
// it in double precision come out as the file means them.
double asWritten(float value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, value).ptr;
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

Rect toRect(const fz_rect& r) {
    const double x0 = asWritten(r.x0), y0 = asWritten(r.y0);
    return Rect{x0, y0, asWritten(r.x1) - x0, asWritten(r.y1) - y0};
}

} // namespace

struct PdfDocument::Impl {
    MemoryBudget budget;
    fz_alloc_context allocator{};
    fz_context* ctx = nullptr;
    fz_document* document = nullptr;
    std::string data; // MuPDF reads the bytes in place for the document's whole life
    int pageCount = 0;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        if (ctx) {
            fz_drop_document(ctx, document);
            fz_drop_context(ctx);
        }
    }
};

struct PdfPage::Handle {
    std::shared_ptr<PdfDocument::Impl> document;
    fz_page* page = nullptr;

    ~Handle() {
        if (page)
            fz_drop_page(document->ctx, page);
    }
};

namespace {

// A context for one document, its allocations counted against the document's budget; MuPDF's
// messages are dropped. Nothing when MuPDF cannot start.
bool startContext(PdfDocument::Impl& impl) {
    impl.allocator = fz_alloc_context{&impl.budget, budgetMalloc, budgetRealloc, budgetFree};
    impl.ctx = fz_new_context(&impl.allocator, nullptr, storeSize);
    if (!impl.ctx)
        return false;
    fz_set_warning_callback(impl.ctx, ignoreMessage, nullptr);
    fz_set_error_callback(impl.ctx, ignoreMessage, nullptr);
    return true;
}

} // namespace

std::optional<PdfDocument> PdfDocument::open(std::string_view data) {
    auto impl = std::make_shared<Impl>();
    if (!startContext(*impl))
        return std::nullopt;
    impl->data.assign(data);
    OpenFailure failure;
    impl->document =
        openDocument(impl->ctx, reinterpret_cast<const unsigned char*>(impl->data.data()),
                     impl->data.size(), &failure);
    if (!impl->document)
        return std::nullopt;
    impl->pageCount = countPages(impl->ctx, impl->document);
    if (impl->pageCount < 0)
        return std::nullopt;
    // Repair makes a document of whatever objects it finds; when they hold no page, the bytes
    // were no PDF worth the name.
    if (impl->pageCount == 0 && wasRepaired(impl->ctx, impl->document))
        return std::nullopt;
    return PdfDocument(std::move(impl));
}

bool PdfDocument::needsPassword(std::string_view data) {
    Impl impl;
    if (!startContext(impl))
        return false;
    // Only opened, never read further: the bytes are read in place.
    OpenFailure failure;
    impl.document = openDocument(impl.ctx, reinterpret_cast<const unsigned char*>(data.data()),
                                 data.size(), &failure);
    return failure == OpenFailure::locked;
}

int PdfDocument::pageCount() const {
    return impl_->pageCount;
}

std::optional<PdfPage> PdfDocument::page(int index) const {
    if (index < 0 || index >= impl_->pageCount)
        return std::nullopt;
    fz_page* page = loadPage(impl_->ctx, impl_->document, index);
    if (!page)
        return std::nullopt;
    auto handle = std::make_unique<PdfPage::Handle>();
    handle->document = impl_;
    handle->page = page;
    return PdfPage(std::move(handle));
}

PdfPage::PdfPage(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
PdfPage::~PdfPage() = default;
PdfPage::PdfPage(PdfPage&&) noexcept = default;
PdfPage& PdfPage::operator=(PdfPage&&) noexcept = default;

Rect PdfPage::mediaBox() const {
    return toRect(mediaBoxOf(handle_->document->ctx, handle_->page));
}

std::vector<PdfTextLine> PdfPage::textLines() const {
    fz_context* ctx = handle_->document->ctx;
    fz_stext_page* textPage = newTextPage(ctx, handle_->page);
    if (!textPage)
        return {};
    const fz_rect media = mediaBoxOf(ctx, handle_->page);
    std::vector<PdfTextLine> lines;
    // Only what lies on the media box is the page's text: a character counts when its centre does.
    for (fz_stext_block* block = textPage->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            PdfTextLine result;
            fz_rect bounds = fz_empty_rect;
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                fz_rect charBounds = fz_rect_from_quad(ch->quad);
                float centreX = (charBounds.x0 + charBounds.x1) / 2;
                float centreY = (charBounds.y0 + charBounds.y1) / 2;
                if (!(centreX >= media.x0 && centreX <= media.x1 && centreY >= media.y0 &&
                      centreY <= media.y1))
                    continue;
                appendUtf8(result.text, ch->c);
                bounds = fz_union_rect(bounds, charBounds);
            }
            if (result.text.empty())
                continue;
            result.bounds = toRect(bounds);
            lines.push_back(std::move(result));
        }
    }
    fz_drop_stext_page(ctx, textPage);
    return lines;
}

std::optional<Bitmap> PdfPage::rendered(double scale, int width, int height) const {
    if (width < 1 || height < 1 || !(scale > 0) ||
        static_cast<double>(width) * height > maximumRenderedPixels)
        return std::nullopt;
    fz_context* ctx = handle_->document->ctx;
    const fz_rect media = mediaBoxOf(ctx, handle_->page);
    const fz_matrix transform =
        fz_concat(fz_translate(-media.x0, -media.y0),
                  fz_scale(static_cast<float>(scale), static_cast<float>(scale)));
    fz_pixmap* pixmap = drawPage(ctx, handle_->page, transform, width, height);
    if (!pixmap)
        return std::nullopt;
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    const unsigned char* samples = fz_pixmap_samples(ctx, pixmap);
    const std::ptrdiff_t stride = fz_pixmap_stride(ctx, pixmap);
    const int components = fz_pixmap_components(ctx, pixmap);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = samples + y * stride;
        std::uint8_t* out = bitmap.pixels.data() + bitmap.offset(0, y);
        for (int x = 0; x < width; ++x, row += components, out += 4) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 0xFF;
        }
    }
    fz_drop_pixmap(ctx, pixmap);
    return bitmap;
}

} // namespace cuvo::platform
