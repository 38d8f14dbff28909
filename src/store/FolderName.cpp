#include "cuvo/store/FolderName.h"

#include "cuvo/platform/Text.h"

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
    const std::string text = platform::Text::canonicalForm(platform::Text::fromBytes(title));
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
    name = cut(name);
    trim(name);
    return name.empty() ? std::string(emptyName) : name;
}

} // namespace cuvo::store::FolderName
