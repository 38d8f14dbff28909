#include "cuvo/platform/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string>
#include <vips/vips.h>

namespace cuvo::platform {

namespace ImageCodec {

namespace {

// The background that the JPEG writer puts behind translucent pixels: a transparent logo or
// cut-out photo shows on white, as on the sheet, rather than on black.
constexpr double jpegBackground = 255;

// libvips, and the hundred libraries that it and its loaders stand on, are loaded when a picture
// is first handled rather than when a program starts: loading them costs every start tens of
// milliseconds, and most runs of the programs (a page, a link, a download) handle no picture. Its
// functions are called through these pointers, named as the functions are so that the calls read
// as usual; they are set once, in initialise(), and only read after it.
#define CUVO_VIPS_FUNCTIONS(X)                                                                     \
    X(vips_addalpha)                                                                               \
    X(vips_area_unref)                                                                             \
    X(vips_array_double_newv)                                                                      \
    X(vips_cache_set_max)                                                                          \
    X(vips_cast_uchar)                                                                             \
    X(vips_colourspace)                                                                            \
    X(vips_copy)                                                                                   \
    X(vips_embed)                                                                                  \
    X(vips_error)                                                                                  \
    X(vips_error_clear)                                                                            \
    X(vips_extract_area)                                                                           \
    X(vips_extract_band)                                                                           \
    X(vips_foreign_find_load_buffer)                                                               \
    X(vips_image_get_height)                                                                       \
    X(vips_image_get_width)                                                                        \
    X(vips_image_new_from_buffer)                                                                  \
    X(vips_image_new_from_memory)                                                                  \
    X(vips_image_write_to_memory)                                                                  \
    X(vips_init)                                                                                   \
    X(vips_jpegload_buffer)                                                                        \
    X(vips_jpegsave_buffer)                                                                        \
    X(vips_pngsave_buffer)                                                                         \
    X(vips_premultiply)                                                                            \
    X(vips_reduce)                                                                                 \
    X(vips_resize)                                                                                 \
    X(vips_thumbnail_buffer)                                                                       \
    X(vips_thumbnail_image)                                                                        \
    X(vips_unpremultiply)                                                                          \
    X(vips_version)

// The macros' argument is a name being declared or spelt out, which parentheses would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CUVO_VIPS_POINTER(name) decltype(&::name) name = nullptr;
CUVO_VIPS_FUNCTIONS(CUVO_VIPS_POINTER)
#undef CUVO_VIPS_POINTER
// NOLINTEND(bugprone-macro-parentheses)

// Loads libvips and finds its functions; false when it cannot. The library stays loaded.
bool loadVips() {
    // The library of the ABI that the headers describe, as libtool names it.
    const std::string name =
        "libvips.so." + std::to_string(VIPS_LIBRARY_CURRENT - VIPS_LIBRARY_AGE);
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    bool found = true;
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CUVO_VIPS_FIND(name)                                                                       \
    name = reinterpret_cast<decltype(name)>(::dlsym(library, #name));                              \
    found = found && name;
    CUVO_VIPS_FUNCTIONS(CUVO_VIPS_FIND)
#undef CUVO_VIPS_FIND
    // NOLINTEND(bugprone-macro-parentheses)
    return found;
}

struct ImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, ImageUnref>;

bool initialise() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        if (!loadVips())
            return;
        if (VIPS_INIT("cuvo") != 0) {
            vips_error_clear();
            return;
        }
        // The operation cache keys on buffer addresses; our buffers are short-lived and reused,
        // so a cached result could belong to other bytes at the same address.
        vips_cache_set_max(0);
        // The system writes no log: libvips' warnings about damaged files stay quiet.
        g_log_set_handler(
            "VIPS",
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                        G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        ready = true;
    });
    return ready;
}

// Takes ownership of the result of a vips operation that wrote into `out`. `out` is taken by
// reference: it is read only after the operation (an argument's evaluation order is unspecified).
ImagePtr result(int status, VipsImage*& out) {
    if (status != 0) {
        if (out)
            g_object_unref(out);
        vips_error_clear();
        return nullptr;
    }
    return ImagePtr(out);
}

// The image as sRGB, 8 bits a channel, four bands.
ImagePtr toRGBA(VipsImage* in) {
    VipsImage* out = nullptr;
    ImagePtr image = result(vips_colourspace(in, &out, VIPS_INTERPRETATION_sRGB, nullptr), out);
    if (!image)
        return nullptr;
    if (image->Bands > 4) {
        out = nullptr;
        image = result(vips_extract_band(image.get(), &out, 0, "n", 4, nullptr), out);
    } else if (image->Bands < 4) {
        out = nullptr;
        image = result(vips_addalpha(image.get(), &out, nullptr), out);
    }
    if (!image || image->Bands != 4)
        return nullptr;
    if (image->BandFmt != VIPS_FORMAT_UCHAR) {
        out = nullptr;
        image = result(vips_cast_uchar(image.get(), &out, nullptr), out);
    }
    return image;
}

std::optional<Bitmap> toBitmap(VipsImage* image) {
    ImagePtr rgba = toRGBA(image);
    if (!rgba)
        return std::nullopt;
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(rgba.get(), &size);
    if (!memory) {
        vips_error_clear();
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = rgba->Xsize;
    bitmap.height = rgba->Ysize;
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    bitmap.pixels.assign(bytes, bytes + size);
    g_free(memory);
    if (bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4)
        return std::nullopt;
    return bitmap;
}

bool isValid(const Bitmap& image) {
    return !image.isEmpty() &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

// A vips image over the bitmap's pixels (not copied: the bitmap must outlive it).
ImagePtr fromBitmap(const Bitmap& image) {
    ImagePtr raw(vips_image_new_from_memory(image.pixels.data(), image.pixels.size(), image.width,
                                            image.height, 4, VIPS_FORMAT_UCHAR));
    if (!raw) {
        vips_error_clear();
        return nullptr;
    }
    VipsImage* out = nullptr;
    return result(vips_copy(raw.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr),
                  out);
}

bool hasTranslucency(const Bitmap& image) {
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255)
            return true;
    return false;
}

} // namespace

namespace {

// Picture formats: what cameras, phones and screenshots write. libvips reads more (PDF, SVG, and
// whatever ImageMagick reads), but those are documents rather than pictures, and several of
// their readers are not meant for bytes from the web. ImageMagick is asked for BMP only.
constexpr std::string_view pictureLoaders[] = {
    "VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadNsgif", "VipsForeignLoadGif",
    "VipsForeignLoadWebp", "VipsForeignLoadTiff", "VipsForeignLoadHeif",  "VipsForeignLoadJxl",
};
constexpr std::string_view bmpLoader = "VipsForeignLoadMagick";
constexpr std::string_view jpegLoader = "VipsForeignLoadJpeg";

// The name of the libvips reader for the bytes, when they are a picture format we accept.
std::optional<std::string_view> pictureLoader(std::string_view data) {
    const char* found = vips_foreign_find_load_buffer(data.data(), data.size());
    if (!found) {
        vips_error_clear();
        return std::nullopt;
    }
    const std::string_view loader = found;
    for (std::string_view accepted : pictureLoaders)
        if (loader.starts_with(accepted))
            return loader;
    if (loader.starts_with(bmpLoader) && data.starts_with("BM"))
        return loader;
    return std::nullopt;
}

std::optional<Size> headerSizeOfPicture(std::string_view data) {
    // Opening from a buffer reads the header only; pixels are decoded on demand.
    ImagePtr header(vips_image_new_from_buffer(data.data(), data.size(), "", "access",
                                               VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header) {
        vips_error_clear();
        return std::nullopt;
    }
    return Size{vips_image_get_width(header.get()), vips_image_get_height(header.get())};
}

} // namespace

std::optional<Size> headerSize(std::string_view data) {
    if (data.empty() || !initialise() || !pictureLoader(data))
        return std::nullopt;
    return headerSizeOfPicture(data);
}

namespace {

// The JPEG decoder can scale by 1/2, 1/4 or 1/8 while decoding, which skips most of the work on
// a large photo. The thumbnail operation only does so when a factor of two is left for its own
// resampling; we take the largest factor that still leaves the image at least as large as asked,
// and let the resampler do the rest.
int jpegShrinkFactor(const Size& size, int maxPixelSize) {
    const std::int64_t longerSide = std::max(size.width, size.height);
    for (int factor : {8, 4, 2})
        if (longerSide >= std::int64_t{factor} * maxPixelSize)
            return factor;
    return 1;
}

} // namespace

std::optional<Bitmap> decode(std::string_view data, int maxPixelSize) {
    if (maxPixelSize < 1 || data.empty() || !initialise())
        return std::nullopt;
    std::optional<std::string_view> loader = pictureLoader(data);
    if (!loader)
        return std::nullopt;
    std::optional<Size> size = headerSizeOfPicture(data);
    if (!size || size->width < 1 || size->height < 1 ||
        static_cast<std::int64_t>(size->width) * size->height > maximumPixelCount)
        return std::nullopt;
    // The thumbnail operation fits the image inside the square box, applies the orientation tag
    // and shrinks while loading where the format allows it (WebP, HEIC, …).
    VipsImage* out = nullptr;
    ImagePtr thumbnail;
    if (loader->starts_with(jpegLoader)) {
        const int shrink = jpegShrinkFactor(*size, maxPixelSize);
        ImagePtr loaded =
            result(vips_jpegload_buffer(const_cast<char*>(data.data()), data.size(), &out, "shrink",
                                        shrink, "access", VIPS_ACCESS_SEQUENTIAL, nullptr),
                   out);
        if (!loaded)
            return std::nullopt;
        out = nullptr;
        thumbnail = result(vips_thumbnail_image(loaded.get(), &out, maxPixelSize, "height",
                                                maxPixelSize, "size", VIPS_SIZE_DOWN, nullptr),
                           out);
    } else {
        thumbnail = result(vips_thumbnail_buffer(const_cast<char*>(data.data()), data.size(), &out,
                                                 maxPixelSize, "height", maxPixelSize, "size",
                                                 VIPS_SIZE_DOWN, nullptr),
                           out);
    }
    if (!thumbnail)
        return std::nullopt;
    return toBitmap(thumbnail.get());
}

std::optional<std::string> encodeJPEG(const Bitmap& image, double quality) {
    if (!isValid(image) || !initialise())
        return std::nullopt;
    ImagePtr source = fromBitmap(image);
    if (!source)
        return std::nullopt;
    const int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    VipsArrayDouble* background =
        vips_array_double_newv(3, jpegBackground, jpegBackground, jpegBackground);
    void* buffer = nullptr;
    std::size_t length = 0;
    const int status = vips_jpegsave_buffer(source.get(), &buffer, &length, "Q", q, "background",
                                            background, nullptr);
    vips_area_unref(VIPS_AREA(background));
    if (status != 0 || !buffer) {
        vips_error_clear();
        g_free(buffer);
        return std::nullopt;
    }
    std::string bytes(static_cast<const char*>(buffer), length);
    g_free(buffer);
    return bytes;
}

std::optional<std::string> encodePNG(const Bitmap& image) {
    if (!isValid(image) || !initialise())
        return std::nullopt;
    ImagePtr source = fromBitmap(image);
    if (!source)
        return std::nullopt;
    void* buffer = nullptr;
    std::size_t length = 0;
    if (vips_pngsave_buffer(source.get(), &buffer, &length, nullptr) != 0 || !buffer) {
        vips_error_clear();
        g_free(buffer);
        return std::nullopt;
    }
    std::string bytes(static_cast<const char*>(buffer), length);
    g_free(buffer);
    return bytes;
}

std::optional<Bitmap> resize(const Bitmap& image, int width, int height, Kernel kernel) {
    if (!isValid(image) || width < 1 || height < 1 || !initialise())
        return std::nullopt;
    ImagePtr source = fromBitmap(image);
    if (!source)
        return std::nullopt;
    const bool premultiply = hasTranslucency(image);
    VipsImage* out = nullptr;
    ImagePtr current = std::move(source);
    if (premultiply) {
        current = result(vips_premultiply(current.get(), &out, nullptr), out);
        if (!current)
            return std::nullopt;
    }
    const double hscale = static_cast<double>(width) / image.width;
    const double vscale = static_cast<double>(height) / image.height;
    out = nullptr;
    if (kernel == Kernel::linear && hscale <= 1 && vscale <= 1) {
        // Shrinking with the linear kernel: one reduction whose kernel spans the whole shrink
        // factor is several times cheaper than vips_resize's shrink-then-reduce, and as smooth.
        current = result(vips_reduce(current.get(), &out, 1 / hscale, 1 / vscale, "kernel",
                                     VIPS_KERNEL_LINEAR, nullptr),
                         out);
    } else {
        current =
            result(vips_resize(current.get(), &out, hscale, "vscale", vscale, "kernel",
                               kernel == Kernel::linear ? VIPS_KERNEL_LINEAR : VIPS_KERNEL_LANCZOS3,
                               nullptr),
                   out);
    }
    if (!current)
        return std::nullopt;
    // Rounding inside the resampler may miss the requested size by a pixel: trim or extend.
    if (current->Xsize != width || current->Ysize != height) {
        out = nullptr;
        if (current->Xsize >= width && current->Ysize >= height)
            current =
                result(vips_extract_area(current.get(), &out, 0, 0, width, height, nullptr), out);
        else
            current = result(vips_embed(current.get(), &out, 0, 0, width, height, "extend",
                                        VIPS_EXTEND_COPY, nullptr),
                             out);
        if (!current)
            return std::nullopt;
    }
    if (premultiply) {
        out = nullptr;
        current = result(vips_unpremultiply(current.get(), &out, nullptr), out);
        if (!current)
            return std::nullopt;
    }
    return toBitmap(current.get());
}

std::optional<Bitmap> crop(const Bitmap& image, int x, int y, int width, int height) {
    if (!isValid(image) || width < 1 || height < 1)
        return std::nullopt;
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, image.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, image.height);
    if (left >= right || top >= bottom)
        return std::nullopt;
    Bitmap part;
    part.width = static_cast<int>(right - left);
    part.height = static_cast<int>(bottom - top);
    part.pixels.resize(static_cast<std::size_t>(part.width) * part.height * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(part.width) * 4;
    for (int row = 0; row < part.height; ++row)
        std::memcpy(part.pixels.data() + static_cast<std::size_t>(row) * rowBytes,
                    image.pixels.data() +
                        image.offset(static_cast<int>(left), static_cast<int>(top) + row),
                    rowBytes);
    return part;
}

} // namespace ImageCodec

} // namespace cuvo::platform
