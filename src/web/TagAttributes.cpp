#include "TagAttributes.h"

#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"

#include <array>

namespace cuvo::web {

// The engine's walk of `pattern` backtracks through every shorter attribute name before it gives up
// at a position, which makes a tag with a long run of name characters cost quadratic time. This
// walk gives the same matches in one pass: a match must take the whole run of name characters
// (a shorter name would be followed by a name character, neither blank nor "="), the whole run of
// blanks on each side of "=", and the value up to the first closing quote; and when the match
// fails at one position of a run it fails at every later position of that run as well.
//
// Name characters and blanks are "[\w:-]" and "\s" exactly as the engine defines them: each
// character is classified by the engine itself (ASCII once, in a table).

namespace {

using namespace std::string_view_literals;

constexpr auto nameCharacterPattern = R"([\w:-])"sv;
constexpr auto blankPattern = R"(\s)"sv;

struct Classes {
    platform::Regex nameCharacter{nameCharacterPattern};
    platform::Regex blank{blankPattern};
    std::array<bool, 128> asciiNameCharacter{};
    std::array<bool, 128> asciiBlank{};

    Classes() {
        for (char32_t c = 0; c < 128; ++c) {
            std::string character(1, static_cast<char>(c));
            asciiNameCharacter[c] = nameCharacter.matchesWhole(character);
            asciiBlank[c] = blank.matchesWhole(character);
        }
    }
};

const Classes& classes() {
    static const Classes table;
    return table;
}

struct Character {
    char32_t codePoint;
    std::size_t end; // byte offset after it
};

Character characterAt(std::string_view text, std::size_t position) {
    std::size_t end = position;
    char32_t c = platform::Text::nextCodePoint(text, end);
    return {c, end};
}

bool isNameCharacter(std::string_view text, std::size_t position, std::size_t end) {
    auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80)
        return classes().asciiNameCharacter[byte];
    return classes().nameCharacter.matchesWhole(text.substr(position, end - position));
}

bool isBlank(std::string_view text, std::size_t position, std::size_t end) {
    auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80)
        return classes().asciiBlank[byte];
    return classes().blank.matchesWhole(text.substr(position, end - position));
}

// The end of the run of blanks from `position` on.
std::size_t skipBlanks(std::string_view tag, std::size_t position) {
    while (position < tag.size()) {
        auto character = characterAt(tag, position);
        if (!isBlank(tag, position, character.end))
            break;
        position = character.end;
    }
    return position;
}

} // namespace

namespace TagAttributes {

std::vector<Attribute> quoted(std::string_view tag) {
    std::vector<Attribute> attributes;
    std::size_t position = 0;
    while (position < tag.size()) {
        auto first = characterAt(tag, position);
        if (!isNameCharacter(tag, position, first.end)) {
            position = first.end;
            continue;
        }
        std::size_t nameEnd = first.end;
        while (nameEnd < tag.size()) {
            auto next = characterAt(tag, nameEnd);
            if (!isNameCharacter(tag, nameEnd, next.end))
                break;
            nameEnd = next.end;
        }
        std::size_t equals = skipBlanks(tag, nameEnd);
        if (equals < tag.size() && tag[equals] == '=') {
            std::size_t quote = skipBlanks(tag, equals + 1);
            if (quote < tag.size() && (tag[quote] == '"' || tag[quote] == '\'')) {
                std::size_t closing = tag.find(tag[quote], quote + 1);
                if (closing != std::string_view::npos) {
                    attributes.push_back({std::string(tag.substr(position, nameEnd - position)),
                                          std::string(tag.substr(quote + 1, closing - quote - 1))});
                    position = closing + 1;
                    continue;
                }
            }
        }
        position = nameEnd;
    }
    return attributes;
}

} // namespace TagAttributes

} // namespace cuvo::web
