#include "cuvo/platform/PageEncoding.h"

#include "EncodingLabel.h"
#include "MetaCharset.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace cuvo::platform::PageEncoding {

namespace {

constexpr std::string_view utf8 = "UTF-8";
constexpr std::string_view windows1252 = "windows-1252";
// Decoded without ICU.
constexpr std::string_view replacement = "replacement";
constexpr std::string_view userDefined = "x-user-defined";

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

struct ByteOrderMark {
    std::string_view bytes;
    std::string_view encoding;
};

constexpr ByteOrderMark byteOrderMarks[] = {
    {"\xEF\xBB\xBF", utf8},
    {"\xFE\xFF", "UTF-16BE"},
    {"\xFF\xFE", "UTF-16LE"},
};

const ByteOrderMark* byteOrderMark(std::string_view bytes) {
    for (const ByteOrderMark& mark : byteOrderMarks)
        if (bytes.starts_with(mark.bytes))
            return &mark;
    return nullptr;
}

constexpr bool isHttpWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first non-empty charset parameter of a Content-Type field value
// (`text/html; charset="utf-8"`), without its quotes and escapes.
std::optional<std::string> charsetParameter(std::string_view field) {
    std::size_t position = field.find(';');
    while (position < field.size()) {
        ++position; // past the ";"
        while (position < field.size() && isHttpWhitespace(field[position]))
            ++position;
        const std::size_t nameStart = position;
        while (position < field.size() && field[position] != ';' && field[position] != '=')
            ++position;
        const std::string_view name = field.substr(nameStart, position - nameStart);
        if (position >= field.size() || field[position] == ';')
            continue;
        ++position; // past the "="
        std::string value;
        if (position < field.size() && field[position] == '"') {
            for (++position; position < field.size() && field[position] != '"'; ++position) {
                if (field[position] == '\\' && position + 1 < field.size())
                    ++position;
                value += field[position];
            }
            position = field.find(';', position);
        } else {
            const std::size_t end = std::min(field.find(';', position), field.size());
            value = field.substr(position, end - position);
            while (!value.empty() && isHttpWhitespace(value.back()))
                value.pop_back();
            position = end;
        }
        if (name.size() == 7 && Text::startsWithIgnoringASCIICase(name, "charset") &&
            !value.empty())
            return value;
    }
    return std::nullopt;
}

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// ICU's names for the decoders that browsers use under another name.
struct ConverterName {
    std::string_view encoding;
    const char* converter;
};
constexpr ConverterName converterNames[] = {
    {"GBK", "gb18030"},             // browsers read GBK pages with the gb18030 decoder
    {"Big5", "Big5-HKSCS"},         // with the Hong Kong extensions
    {"Shift_JIS", "windows-31j"},   // with Microsoft's extensions
    {"EUC-KR", "windows-949"},      // the same
    {"ISO-8859-8-I", "ISO-8859-8"}, // the same characters, stored in logical order
};

// ICU's decoder of `encoding`; none when this ICU has no data for it (ISO-8859-16 may be left
// out of its data).
Converter converter(std::string_view encoding) {
    std::string name(encoding);
    for (const ConverterName& known : converterNames)
        if (known.encoding == encoding)
            name = known.converter;
    UErrorCode status = U_ZERO_ERROR;
    Converter opened(ucnv_open(name.c_str(), &status));
    return U_SUCCESS(status) ? std::move(opened) : Converter();
}

bool canDecode(std::string_view encoding) {
    return encoding == utf8 || encoding == replacement || encoding == userDefined ||
           converter(encoding) != nullptr;
}

// Every sequence that the encoding does not map becomes one U+FFFD, whatever substitute the
// converter's own table names (single-byte code pages name U+001A).
void substituteReplacementCharacter(const void*, UConverterToUnicodeArgs* arguments, const char*,
                                    int32_t, UConverterCallbackReason reason, UErrorCode* status) {
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    static constexpr UChar character = 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(arguments, &character, 1, 0, status);
}

std::string convertedWithICU(std::string_view bytes, std::string_view encoding) {
    Converter from = converter(encoding);
    UErrorCode status = U_ZERO_ERROR;
    Converter to(ucnv_open("UTF-8", &status));
    if (!from || U_FAILURE(status))
        return Text::fromBytes(bytes); // not reached: the encoding was decided as decodable
    ucnv_setToUCallBack(from.get(), substituteReplacementCharacter, nullptr, nullptr, nullptr,
                        &status);
    // Mappings that a code page's table keeps for reading only are wanted when reading.
    ucnv_setFallback(from.get(), true);

    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    UChar pivot[1024];
    UChar* pivotSource = pivot;
    UChar* pivotTarget = pivot;
    const char* source = bytes.data();
    const char* const sourceLimit = bytes.data() + bytes.size();
    char buffer[64 * 1024];
    bool reset = true;
    do {
        status = U_ZERO_ERROR;
        char* target = buffer;
        ucnv_convertEx(to.get(), from.get(), &target, buffer + sizeof buffer, &source, sourceLimit,
                       pivot, &pivotSource, &pivotTarget, pivot + std::size(pivot), reset,
                       /*flush=*/true, &status);
        reset = false;
        text.append(buffer, static_cast<std::size_t>(target - buffer));
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    return text;
}

// x-user-defined: ASCII, and the bytes 80 to FF as the private-use characters U+F780 to U+F7FF.
std::string userDefinedText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80)
            text += byte;
        else
            text += Text::fromCodePoint(0xF780 + value - 0x80);
    }
    return text;
}

std::string decoded(std::string_view bytes, std::string_view encoding) {
    if (encoding == utf8)
        return Text::fromBytes(bytes);
    if (encoding == replacement)
        return bytes.empty() ? std::string() : std::string(replacementCharacter);
    if (encoding == userDefined)
        return userDefinedText(bytes);
    return convertedWithICU(bytes, encoding);
}

} // namespace

Decision of(std::string_view bytes, std::string_view contentType) {
    if (const ByteOrderMark* mark = byteOrderMark(bytes))
        return {std::string(mark->encoding), Evidence::byteOrderMark};
    if (const std::optional<std::string> label = charsetParameter(contentType)) {
        const std::optional<std::string_view> encoding = EncodingLabel::encoding(*label);
        if (encoding && canDecode(*encoding))
            return {std::string(*encoding), Evidence::transportHeader};
    }
    const std::optional<std::string_view> declared = MetaCharset::declared(bytes);
    if (declared && canDecode(*declared))
        return {std::string(*declared), Evidence::metaElement};
    return {std::string(Text::isWellFormed(bytes) ? utf8 : windows1252), Evidence::content};
}

std::string textOf(std::string_view bytes, std::string_view contentType) {
    const Decision decision = of(bytes, contentType);
    if (decision.evidence == Evidence::byteOrderMark)
        bytes.remove_prefix(byteOrderMark(bytes)->bytes.size());
    return decoded(bytes, decision.encoding);
}

} // namespace cuvo::platform::PageEncoding
