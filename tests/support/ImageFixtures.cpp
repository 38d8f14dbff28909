#include "ImageFixtures.h"

#include "cuvo/document/ImageProcessing.h"
#include "cuvo/platform/ImageCodec.h"
#include "cuvo/platform/PdfDocument.h"

#include <algorithm>
#include <array>
#include <stdexcept>

using namespace cuvo;

namespace testing_support {

platform::Bitmap solidBitmap(int width, int height, std::uint8_t red, std::uint8_t green,
                             std::uint8_t blue, std::uint8_t alpha) {
    platform::Bitmap bitmap{width, height,
                            std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    const std::uint8_t pixel[4] = {red, green, blue, alpha};
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
        bitmap.pixels[i] = pixel[i % 4];
    return bitmap;
}

platform::Bitmap splitBitmap(int width, int height) {
    platform::Bitmap bitmap = solidBitmap(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        std::fill(bitmap.pixels.begin() + bitmap.offset(width / 2, y),
                  bitmap.pixels.begin() + bitmap.offset(0, y + 1), std::uint8_t{255});
    return bitmap;
}

platform::Bitmap photoBitmap(int width, int height) {
    platform::Bitmap bitmap{width, height,
                            std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    std::uint32_t state = 987654321u;
    std::size_t at = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = static_cast<int>(state >> 27) - 16; // -16 … 15
            const int values[3] = {x * 255 / width, y * 255 / height,
                                   ((x / 7 + y / 5) % 64) * 3 + 40};
            for (int c = 0; c < 3; ++c)
                bitmap.pixels[at + c] =
                    static_cast<std::uint8_t>(std::clamp(values[c] + grain, 0, 255));
            bitmap.pixels[at + 3] = 255;
            at += 4;
        }
    return bitmap;
}

std::string jpegFile(const platform::Bitmap& bitmap) {
    auto bytes = platform::ImageCodec::encodeJPEG(bitmap, 0.9);
    if (!bytes)
        throw std::runtime_error("JPEG encoding failed");
    return *bytes;
}

std::string pngFile(const platform::Bitmap& bitmap) {
    auto bytes = platform::ImageCodec::encodePNG(bitmap);
    if (!bytes)
        throw std::runtime_error("PNG encoding failed");
    return *bytes;
}

namespace {

void appendBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendChunk(std::string& png, const std::string& type, const std::string& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()), 4);
    const std::string typed = type + data;
    png += typed;
    appendBigEndian(png, crc32(typed), 4);
}

} // namespace

std::optional<platform::Bitmap> bitmapWithJPEGSize(int side, std::size_t jpegBytes) {
    const platform::Bitmap grey = solidBitmap(side, side, 128, 128, 128);
    // Noise for every pixel, from a fixed seed so that the search is repeatable.
    std::vector<std::uint8_t> noise(grey.pixels.size());
    std::uint32_t state = 12345;
    for (auto& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    auto withNoise = [&](std::size_t pixelCount) {
        platform::Bitmap bitmap = grey;
        for (std::size_t i = 0; i < pixelCount * 4; ++i)
            if (i % 4 != 3)
                bitmap.pixels[i] = noise[i];
        return bitmap;
    };
    auto sizeOf = [](const platform::Bitmap& bitmap) {
        auto jpeg = document::ImageProcessing::jpegData(bitmap, std::nullopt);
        return jpeg ? jpeg->size() : 0;
    };
    // The JPEG grows (almost always) with the count of noisy pixels: find the most pixels that
    // stay within the size.
    std::size_t low = 0, high = static_cast<std::size_t>(side) * side;
    if (sizeOf(withNoise(high)) < jpegBytes)
        return std::nullopt;
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (sizeOf(withNoise(middle)) <= jpegBytes ? low : high) = middle;
    }
    // Then tune single pixels after them, one value after another, until the size is exact.
    platform::Bitmap bitmap = withNoise(low);
    for (std::size_t pixel = low; pixel < low + 64 && pixel < noise.size() / 4; ++pixel) {
        std::size_t bestSize = 0;
        std::uint8_t bestValue = 128;
        for (int value = 0; value < 256; value += 3) {
            for (int c = 0; c < 3; ++c)
                bitmap.pixels[pixel * 4 + c] = static_cast<std::uint8_t>(value);
            const std::size_t size = sizeOf(bitmap);
            if (size == jpegBytes)
                return bitmap;
            if (size < jpegBytes && size > bestSize) {
                bestSize = size;
                bestValue = static_cast<std::uint8_t>(value);
            }
        }
        for (int c = 0; c < 3; ++c)
            bitmap.pixels[pixel * 4 + c] = bestValue;
    }
    return std::nullopt;
}

std::string withOrientation(const std::string& jpeg, int orientation) {
    // APP1 "Exif", a big-endian TIFF header and one IFD with the single Orientation entry.
    std::string tiff = "MM";
    appendBigEndian(tiff, 42, 2);
    appendBigEndian(tiff, 8, 4); // offset of the first IFD
    appendBigEndian(tiff, 1, 2); // one entry
    appendBigEndian(tiff, 0x0112, 2);
    appendBigEndian(tiff, 3, 2); // SHORT
    appendBigEndian(tiff, 1, 4); // one value
    appendBigEndian(tiff, static_cast<std::uint32_t>(orientation), 2);
    appendBigEndian(tiff, 0, 2); // padding of the value field
    appendBigEndian(tiff, 0, 4); // no next IFD
    std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string segment = "\xFF\xE1";
    appendBigEndian(segment, static_cast<std::uint32_t>(payload.size() + 2), 2);
    segment += payload;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

std::string pagePicture(const std::string& pdf, double pixelsPerPoint) {
    std::optional<platform::PdfDocument> document = platform::PdfDocument::open(pdf);
    std::optional<platform::PdfPage> page = document ? document->page(0) : std::nullopt;
    if (!page)
        throw std::runtime_error("the page to draw does not open");
    const platform::Rect box = page->mediaBox();
    std::optional<platform::Bitmap> bitmap =
        page->rendered(pixelsPerPoint, static_cast<int>(box.width * pixelsPerPoint),
                       static_cast<int>(box.height * pixelsPerPoint));
    if (!bitmap)
        throw std::runtime_error("the page cannot be drawn");
    return pngFile(*bitmap);
}

std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendBigEndian(header, width, 4);
    appendBigEndian(header, height, 4);
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    appendChunk(png, "IHDR", header);
    // A zlib stream of one stored, empty block: valid, but far too short for the image.
    appendChunk(png, "IDAT", std::string("\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 11));
    appendChunk(png, "IEND", "");
    return png;
}

} // namespace testing_support
