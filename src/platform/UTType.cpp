/*
 * Defines a fixed tree of uniform type identifiers, each constant holding its own identifier and
 * its parent's, and infers a file's type from its content first and its name second. ofFile tries
 * signature checks on the leading bytes, then the lower-cased extension, and falls back to the
 * root data type. conforms climbs the parent chain by looking each parent up in the table of known
 * types, so a type conforms to itself and to each ancestor found there.
 */
#include "cuvo/platform/UTType.h"

#include "cuvo/platform/Text.h"

#include <algorithm>

namespace cuvo::platform {

// The root's parent is empty, which is what ends the walk in conforms.
const UTType UTType::data{"public.data", ""};
const UTType UTType::pdf{"com.adobe.pdf", "public.data"};
const UTType UTType::image{"public.image", "public.data"};
const UTType UTType::jpeg{"public.jpeg", "public.image"};
const UTType UTType::png{"public.png", "public.image"};
const UTType UTType::heic{"public.heic", "public.image"};
const UTType UTType::gif{"com.compuserve.gif", "public.image"};
const UTType UTType::tiff{"public.tiff", "public.image"};
const UTType UTType::webP{"org.webmproject.webp", "public.image"};
const UTType UTType::bmp{"com.microsoft.bmp", "public.image"};
const UTType UTType::propertyList{"com.apple.property-list", "public.data"};
const UTType UTType::url{"public.url", "public.data"};
const UTType UTType::plainText{"public.plain-text", "public.data"};

namespace {

// Every type this system names, for lookups by identifier.
constexpr const UTType* knownTypes[] = {
    &UTType::data,         &UTType::pdf, &UTType::image,     &UTType::jpeg, &UTType::png,
    &UTType::heic,         &UTType::gif, &UTType::tiff,      &UTType::webP, &UTType::bmp,
    &UTType::propertyList, &UTType::url, &UTType::plainText,
};

// File name extensions, lower case, that give a type when the bytes do not.
struct ExtensionHint {
    std::string_view extension;
    const UTType* type;
};

// Matched exactly after lower-casing, so "PHOTO.JPG" gives jpeg; "heif" maps to the one HEIF type,
// heic.
constexpr ExtensionHint extensionHints[] = {
    {"pdf", &UTType::pdf},   {"jpg", &UTType::jpeg},
    {"jpeg", &UTType::jpeg}, {"jpe", &UTType::jpeg},
    {"png", &UTType::png},   {"heic", &UTType::heic},
    {"heif", &UTType::heic}, {"gif", &UTType::gif},
    {"tif", &UTType::tiff},  {"tiff", &UTType::tiff},
    {"webp", &UTType::webP}, {"bmp", &UTType::bmp},
    {"dib", &UTType::bmp},   {"plist", &UTType::propertyList},
    {"url", &UTType::url},
};
// Compile-time check that no extension in the table is empty.
static_assert(Text::hasNoEmptyWord(extensionHints, &ExtensionHint::extension));

// Major brands of the "ftyp" box that mark a HEIF file.
constexpr std::string_view heifBrands[] = {"heic", "heix", "hevc", "hevx",
                                           "heim", "heis", "mif1", "msf1"};
static_assert(Text::hasNoEmptyWord(heifBrands));

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// HEIF files are ISO media files: a "ftyp" box first, whose major brand names the coding.
bool isHeif(std::string_view bytes) {
    // At least 12 bytes are needed: a 4-byte box size, "ftyp" at offset 4, then the 4-byte major
    // brand at offset 8.
    if (bytes.size() < 12 || bytes.substr(4, 4) != "ftyp")
        return false;
    std::string_view major = bytes.substr(8, 4);
    return std::ranges::find(heifBrands, major) != std::ranges::end(heifBrands);
}

bool isPropertyList(std::string_view bytes) {
    if (startsWith(bytes, "bplist00"))
        return true;
    // An XML property list is recognised only when it starts with the XML declaration (bare or
    // after the three-byte prefix) and a plist doctype or root element appears within the first
    // 512 bytes.
    std::string_view head = bytes.substr(0, 512);
    return (startsWith(head, "<?xml") || startsWith(head, "\xEF\xBB\xBF<?xml")) &&
           (head.find("<!DOCTYPE plist") != std::string_view::npos ||
            head.find("<plist") != std::string_view::npos);
}

const UTType* typeFromBytes(std::string_view bytes) {
    // A PDF header may follow some junk; readers look for it within the first kilobyte.
    if (bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos)
        return &UTType::pdf;
    if (startsWith(bytes, "\xFF\xD8\xFF"))
        return &UTType::jpeg;
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return &UTType::png;
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"))
        return &UTType::gif;
    // These signatures contain NUL bytes, so explicit lengths are needed; a plain literal would
    // stop at the first NUL.
    if (startsWith(bytes, std::string_view("II*\0", 4)) ||
        startsWith(bytes, std::string_view("MM\0*", 4)))
        return &UTType::tiff;
    if (bytes.size() >= 12 && startsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP")
        return &UTType::webP;
    // "BM", the file size, then four reserved bytes that are zero.
    if (bytes.size() >= 14 && startsWith(bytes, "BM") &&
        bytes.substr(6, 4) == std::string_view("\0\0\0\0", 4))
        return &UTType::bmp;
    if (isHeif(bytes))
        return &UTType::heic;
    if (isPropertyList(bytes))
        return &UTType::propertyList;
    return nullptr;
}

const UTType* typeFromFileName(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    std::size_t slash = fileName.rfind('/');
    // A dot before the last slash belongs to a directory, so "dir.d/file" has no extension. A
    // trailing dot gives an empty extension, which matches no hint.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return nullptr;
    const std::string extension = Text::asciiLowercased(fileName.substr(dot + 1));
    for (const auto& hint : extensionHints)
        if (extension == hint.extension)
            return hint.type;
    return nullptr;
}

} // namespace

const UTType* UTType::knownType(std::string_view identifier) {
    // Linear search over the 13 known types; any other identifier yields null.
    for (const UTType* type : knownTypes)
        if (type->identifier_ == identifier)
            return type;
    return nullptr;
}

std::optional<UTType> UTType::withIdentifier(std::string_view identifier) {
    if (const UTType* type = knownType(identifier))
        return *type;
    return std::nullopt;
}

UTType UTType::ofFile(std::string_view bytes, std::string_view fileName) {
    if (const UTType* type = typeFromBytes(bytes))
        return *type;
    if (const UTType* type = typeFromFileName(fileName))
        return *type;
    return data;
}

// E.g. png conforming to image: "public.png" does not match, its parent "public.image" is looked
// up, and on the next pass it matches.
bool UTType::conforms(const UTType& other) const {
    // Walk up this type's parents to the root.
    std::string_view identifier = identifier_;
    std::string_view parent = parent_;
    for (;;) {
        if (identifier == other.identifier_)
            return true;
        if (parent.empty())
            return false;
        const UTType* next = knownType(parent);
        // A parent missing from knownTypes ends the walk as non-conforming.
        if (!next)
            return false;
        identifier = next->identifier_;
        parent = next->parent_;
    }
}

} // namespace cuvo::platform
