#include "MetaCharset.h"

#include "EncodingLabel.h"
#include "cuvo/platform/Text.h"

namespace cuvo::platform::MetaCharset {

namespace {

constexpr bool isSpace(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

constexpr bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is(std::string_view text, std::string_view lowercase) {
    return text.size() == lowercase.size() && Text::startsWithIgnoringASCIICase(text, lowercase);
}

std::size_t findIgnoringCase(std::string_view text, std::string_view lowercase, std::size_t from) {
    for (std::size_t at = from; at + lowercase.size() <= text.size(); ++at)
        if (Text::startsWithIgnoringASCIICase(text.substr(at), lowercase))
            return at;
    return std::string_view::npos;
}

// Where the scan is in the page's first bytes.
struct Scan {
    std::string_view bytes;
    std::size_t position = 0;

    bool atEnd() const { return position >= bytes.size(); }
    char current() const { return bytes[position]; }
    char at(std::size_t offset) const {
        return position + offset < bytes.size() ? bytes[position + offset] : '\0';
    }
    bool startsWith(std::string_view lowercase) const {
        return Text::startsWithIgnoringASCIICase(bytes.substr(position), lowercase);
    }
    void skipSpaces() {
        while (!atEnd() && isSpace(current()))
            ++position;
    }
};

struct Attribute {
    std::string_view name;
    std::string_view value;
};

enum class Next {
    attribute, // one was read
    tagEnd,    // the tag ends: the scan is at its ">"
    inputEnd,  // the scanned bytes end inside the tag: the scan gives no declaration
};

// The tag's next attribute: its name up to "=", white space, "/" or ">" (an "=" that starts it is
// part of it), and its value, quoted or up to white space or ">".
Next nextAttribute(Scan& scan, Attribute& attribute) {
    while (!scan.atEnd() && (isSpace(scan.current()) || scan.current() == '/'))
        ++scan.position;
    if (scan.atEnd())
        return Next::inputEnd;
    if (scan.current() == '>')
        return Next::tagEnd;
    attribute = {};
    const std::size_t nameStart = scan.position;
    while (!scan.atEnd()) {
        const char c = scan.current();
        if ((c == '=' && scan.position > nameStart) || isSpace(c) || c == '/' || c == '>')
            break;
        ++scan.position;
    }
    if (scan.atEnd())
        return Next::inputEnd;
    attribute.name = scan.bytes.substr(nameStart, scan.position - nameStart);
    scan.skipSpaces();
    if (scan.atEnd())
        return Next::inputEnd;
    if (scan.current() != '=')
        return Next::attribute; // a name without a value
    ++scan.position;
    scan.skipSpaces();
    if (scan.atEnd())
        return Next::inputEnd;
    const char first = scan.current();
    if (first == '"' || first == '\'') {
        const std::size_t end = scan.bytes.find(first, scan.position + 1);
        if (end == std::string_view::npos)
            return Next::inputEnd;
        attribute.value = scan.bytes.substr(scan.position + 1, end - scan.position - 1);
        scan.position = end + 1;
        return Next::attribute;
    }
    if (first == '>')
        return Next::attribute;
    const std::size_t valueStart = scan.position;
    while (!scan.atEnd() && !isSpace(scan.current()) && scan.current() != '>')
        ++scan.position;
    if (scan.atEnd())
        return Next::inputEnd;
    attribute.value = scan.bytes.substr(valueStart, scan.position - valueStart);
    return Next::attribute;
}

// The encoding after the first "charset" that "=" follows in a content attribute.
std::optional<std::string_view> inContent(std::string_view content) {
    std::size_t position = 0;
    const auto skipSpaces = [&] {
        while (position < content.size() && isSpace(content[position]))
            ++position;
    };
    while (true) {
        const std::size_t found = findIgnoringCase(content, "charset", position);
        if (found == std::string_view::npos)
            return std::nullopt;
        position = found + std::string_view("charset").size();
        skipSpaces();
        if (position < content.size() && content[position] == '=') {
            ++position;
            break;
        }
    }
    skipSpaces();
    if (position >= content.size())
        return std::nullopt;
    const char first = content[position];
    if (first == '"' || first == '\'') {
        const std::size_t end = content.find(first, position + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        return EncodingLabel::encoding(content.substr(position + 1, end - position - 1));
    }
    std::size_t end = position;
    while (end < content.size() && !isSpace(content[end]) && content[end] != ';')
        ++end;
    return EncodingLabel::encoding(content.substr(position, end - position));
}

struct MetaElement {
    bool inputEnded = false;
    std::optional<std::string_view> encoding;
};

// The encoding that the meta element whose attributes the scan is at declares. The first
// attribute of a name counts. A charset attribute declares on its own; a content attribute only
// beside http-equiv="Content-Type".
MetaElement meta(Scan& scan) {
    bool seenHttpEquiv = false;
    bool seenContent = false;
    bool seenCharset = false;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    // Whether an attribute gave a charset, and the encoding it names (none for an unknown label).
    bool charsetGiven = false;
    std::optional<std::string_view> charset;
    Attribute attribute;
    while (true) {
        const Next next = nextAttribute(scan, attribute);
        if (next == Next::inputEnd)
            return {.inputEnded = true, .encoding = std::nullopt};
        if (next == Next::tagEnd)
            break;
        if (is(attribute.name, "http-equiv") && !seenHttpEquiv) {
            seenHttpEquiv = true;
            gotPragma = is(attribute.value, "content-type");
        } else if (is(attribute.name, "content") && !seenContent) {
            seenContent = true;
            if (charsetGiven)
                continue;
            if (std::optional<std::string_view> named = inContent(attribute.value)) {
                charsetGiven = true;
                charset = named;
                needPragma = true;
            }
        } else if (is(attribute.name, "charset") && !seenCharset) {
            seenCharset = true;
            charsetGiven = true;
            charset = EncodingLabel::encoding(attribute.value);
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma) || !charset)
        return {};
    if (*charset == "UTF-16LE" || *charset == "UTF-16BE")
        return {.inputEnded = false, .encoding = "UTF-8"};
    if (*charset == "x-user-defined")
        return {.inputEnded = false, .encoding = "windows-1252"};
    return {.inputEnded = false, .encoding = charset};
}

} // namespace

std::optional<std::string_view> declared(std::string_view bytes) {
    Scan scan{bytes.substr(0, scannedBytes)};
    while (!scan.atEnd()) {
        if (scan.startsWith("<!--")) {
            // The comment ends at the first "-->" after its "<!": "<!-->" is a whole one.
            const std::size_t end = scan.bytes.find("-->", scan.position + 2);
            if (end == std::string_view::npos)
                return std::nullopt;
            scan.position = end + 3;
            continue;
        }
        if (scan.startsWith("<meta") && (isSpace(scan.at(5)) || scan.at(5) == '/')) {
            scan.position += 6;
            const MetaElement element = meta(scan);
            if (element.inputEnded)
                return std::nullopt;
            if (element.encoding)
                return element.encoding;
        } else if (scan.current() == '<' && (isAsciiLetter(scan.at(1)) ||
                                             (scan.at(1) == '/' && isAsciiLetter(scan.at(2))))) {
            // Another tag: its attributes are passed over whole, so that their values say nothing.
            while (!scan.atEnd() && !isSpace(scan.current()) && scan.current() != '>')
                ++scan.position;
            Attribute passed;
            Next next = Next::attribute;
            while (next == Next::attribute)
                next = nextAttribute(scan, passed);
            if (next == Next::inputEnd)
                return std::nullopt;
        } else if (scan.startsWith("<!") || scan.startsWith("</") || scan.startsWith("<?")) {
            const std::size_t end = scan.bytes.find('>', scan.position);
            if (end == std::string_view::npos)
                return std::nullopt;
            scan.position = end;
        }
        ++scan.position;
    }
    return std::nullopt;
}

} // namespace cuvo::platform::MetaCharset
