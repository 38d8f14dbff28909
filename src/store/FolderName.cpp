#include "cuvo/store/FolderName.h"

#include "cuvo/platform/Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace cuvo::store::FolderName {

namespace {

using namespace std::string_view_literals;

constexpr auto emptyName = "Recipe"sv;

// What a code point becomes in a name: itself (nothing here), a blank, or a replacement.
std::optional<std::string_view> replacement(char32_t c) {
    if (c == '/' || c == '\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 ||
        c == 0x2029 || platform::Text::isWhitespace(c))
        return " "sv;
    switch (c) {
    // Refused by Windows and by the sync clients that carry folders there.
    case ':':
    case '|':
        return " - "sv; // "Pasta: quick" reads as "Pasta - quick"
    case '"':
        return "'"sv;
    case '*':
    case '?':
    case '<':
    case '>':
        return " "sv;
    default:
        return std::nullopt;
    }
}

// Invisible format characters are removed, not made blanks: they show nothing, so the name reads
// as the title did ("Pie\u200B" is "Pie"; Thai words split by a zero-width space stay as they
// were shown), while a direction override can no longer turn "A\u202Egpj.exe" into "Aexe.jpg".
std::string withoutFormatCharacters(const std::string& text) {
    std::string kept;
    kept.reserve(text.size());
    platform::Text::forEachCodePoint(text, [&kept](char32_t c) {
        if (!platform::Text::isFormatCharacter(c))
            kept += platform::Text::fromCodePoint(c);
    });
    return kept;
}

// The names Windows keeps for devices, whatever follows them after a dot ("con.txt" too).
constexpr std::array<std::string_view, 32> deviceNames = {
    "con",  "prn",  "aux",  "nul",  "conin$", "conout$", "com0", "com1", "com2", "com3", "com4",
    "com5", "com6", "com7", "com8", "com9",   "com¹",    "com²", "com³", "lpt0", "lpt1", "lpt2",
    "lpt3", "lpt4", "lpt5", "lpt6", "lpt7",   "lpt8",    "lpt9", "lpt¹", "lpt²", "lpt³"};
static_assert(platform::Text::hasNoEmptyWord(deviceNames));

constexpr auto deviceNameSuffix = "_"sv;

// A stem that names a device (Windows ignores the blanks after it) gets a suffix, so that the
// folder can be carried to Windows: "CON" becomes "CON_", "con.txt" "con_.txt". A suffix keeps
// the title readable and sorted where it was.
void avoidDeviceName(std::string& name) {
    std::size_t stemEnd = std::min(name.find('.'), name.size());
    while (stemEnd > 0 && name[stemEnd - 1] == ' ')
        --stemEnd;
    const std::string stem =
        platform::Text::asciiLowercased(std::string_view(name).substr(0, stemEnd));
    if (std::find(deviceNames.begin(), deviceNames.end(), stem) != deviceNames.end())
        name = name.substr(0, stemEnd) + std::string(deviceNameSuffix) + name.substr(stemEnd);
}

bool isTrimmed(char c) {
    return c == ' ' || c == '.';
}

void trim(std::string& name) {
    std::size_t end = name.size();
    while (end > 0 && isTrimmed(name[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && isTrimmed(name[begin]))
        ++begin;
    name = name.substr(begin, end - begin);
}

// The longest prefix of at most maxBytes bytes that ends between two user-perceived characters,
// or between two code points when the first character alone is longer.
std::string cut(const std::string& name) {
    if (name.size() <= maxBytes)
        return name;
    std::size_t position = 0;
    std::size_t end = 0;
    while (position < name.size()) {
        platform::Text::nextCodePoint(name, position);
        if (position > maxBytes)
            break;
        end = position;
    }
    // The code points up to `end` may end inside a character ("e" of "é" written as e and a
    // combining accent): then the last whole character ends before.
    const std::string_view codePoints(name.data(), end);
    const std::size_t characters = platform::Text::characterCount(codePoints);
    std::string prefix = platform::Text::characterPrefix(name, characters);
    if (prefix.size() > end)
        prefix = platform::Text::characterPrefix(name, characters - 1);
    return prefix.empty() ? std::string(codePoints) : prefix;
}

} // namespace

std::string forTitle(const std::string& title) {
    // Removed before the canonical form: a letter and its accent kept apart by one then compose.
    const std::string text =
        platform::Text::canonicalForm(withoutFormatCharacters(platform::Text::fromBytes(title)));
    std::string name;
    name.reserve(text.size());
    platform::Text::forEachCodePoint(text, [&name](char32_t c) {
        const auto replaced = replacement(c);
        const std::string piece =
            replaced ? std::string(*replaced) : platform::Text::fromCodePoint(c);
        for (char byte : piece)
            if (byte != ' ' || (!name.empty() && name.back() != ' '))
                name += byte;
    });
    trim(name);
    avoidDeviceName(name);
    name = cut(name);
    trim(name);
    return name.empty() ? std::string(emptyName) : name;
}

} // namespace cuvo::store::FolderName
