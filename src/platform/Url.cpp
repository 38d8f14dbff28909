/*
 * Parses, resolves, builds and inspects URLs with libcurl's URL API, keeping each Url as text and
 * reparsing it in each accessor. Input is first percent-encoded the way a lenient parser would,
 * then handed to curl. A URL with a scheme but no "//" is kept as opaque text that curl is never
 * asked to parse, and every accessor checks for that case first. Query names and values are
 * escaped when a URL is built and percent-decoded when read back.
 */
#include "cuvo/platform/Url.h"

#include "cuvo/platform/Text.h"

#include <cctype>
#include <curl/curl.h>
#include <memory>

namespace cuvo::platform {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// Any scheme is accepted (cuvo:, file:, …), not only those curl can fetch.
constexpr unsigned int parseFlags = CURLU_NON_SUPPORT_SCHEME;

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Meant for characters isHex has accepted; anything else falls through to the upper-case branch.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// Writes c as %XX with upper-case hex digits, e.g. a space becomes "%20".
void appendEscaped(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 0xF];
}

// Characters that may not stand as they are in a URL (outside the authority): controls, space,
// the characters RFC 3986 excludes, and every non-ASCII byte.
bool needsEscaping(unsigned char c) {
    // Covers controls, space, DEL and every byte of a multi-byte UTF-8 sequence.
    if (c <= 0x20 || c >= 0x7F)
        return true;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

// Percent-encodes what a lenient URL parser would encode on its own: characters not allowed in a
// URL, a "%" that starts no escape, and a second "#". The authority is left alone (curl checks it
// and handles international host names itself).
std::string encodingInvalidCharacters(std::string_view text) {
    std::size_t restStart = 0;
    std::size_t colon = text.find_first_of(":/?#");
    if (colon != std::string_view::npos && text[colon] == ':' &&
        text.substr(colon + 1, 2) == "//") {
        std::size_t authorityEnd = text.find_first_of("/?#", colon + 3);
        restStart = authorityEnd == std::string_view::npos ? text.size() : authorityEnd;
    }
    std::string out(text.substr(0, restStart));
    bool inFragment = false;
    for (std::size_t i = restStart; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // A "%" is escaped unless two hex digits follow, e.g. "100%" becomes "100%25" while "%41"
        // is kept.
        if (c == '%' && !(i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])))
            appendEscaped(out, c);
        else if (c == '#' && inFragment)
            appendEscaped(out, c);
        else if (needsEscaping(c))
            appendEscaped(out, c);
        else
            out += static_cast<char>(c);
        // Set after the checks, so the first "#" is kept and only later ones are escaped.
        if (c == '#')
            inFragment = true;
    }
    return out;
}

bool hasForbiddenAuthorityCharacter(std::string_view text) {
    // Applied to the host that curl parsed, rejecting controls, space and DEL there.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F)
            return true;
    return false;
}

std::string getPart(CURLU* handle, CURLUPart part) {
    char* value = nullptr;
    // A missing or unreadable part gives an empty string, so callers cannot tell it apart from an
    // empty part.
    if (curl_url_get(handle, part, &value, 0) != CURLUE_OK || !value)
        return {};
    std::string result(value);
    curl_free(value);
    return result;
}

UrlHandle handleFor(const std::string& text) {
    // Null when curl cannot allocate a handle or rejects the text.
    UrlHandle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), parseFlags) != CURLUE_OK)
        return nullptr;
    return handle;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // E.g. "%2F" gives "/"; a lone "%", or "%G1", is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Escapes a query item's name or value: everything but the characters a query may carry as they
// are, minus "&", "=" and "#", which would end the item. "+" stays "+".
std::string escapedQueryComponent(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case ':':
        case '@':
        case '/':
        case '?':
            keep = true;
            break;
        default:
            break;
        }
        if (keep)
            out += static_cast<char>(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

// The scheme at the start of `text` ("mailto" of "mailto:a@b.c"), empty when there is none.
std::string_view schemeOf(std::string_view text) {
    // A scheme is a letter followed by letters, digits, "+", "-" or ".", ending at the colon; text
    // without such a colon has no scheme.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return {};
    for (std::size_t i = 1; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == ':')
            return text.substr(0, i);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

// An absolute URL without an authority, such as "mailto:", "data:" or "about:blank", which curl
// does not take; its scheme is followed by anything but "//".
bool isOpaque(std::string_view text) {
    std::string_view scheme = schemeOf(text);
    return !scheme.empty() && text.substr(scheme.size() + 1, 2) != "//";
}

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    // Text containing NUL is refused, because it reaches curl as a C string.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string encoded = encodingInvalidCharacters(text);
    // When curl accepts the text, the stored text is the encoded input, not curl's normalised
    // form.
    if (UrlHandle handle = handleFor(encoded)) {
        if (hasForbiddenAuthorityCharacter(getPart(handle.get(), CURLUPART_HOST)))
            return std::nullopt;
        return Url(std::move(encoded));
    }
    // The opaque form is tried only when curl refuses the text.
    if (isOpaque(encoded))
        return Url(std::move(encoded));
    return std::nullopt;
}

std::optional<Url> Url::parse(std::string_view reference, const Url& base) {
    if (reference.empty() || reference.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string encoded = encodingInvalidCharacters(reference);
    // An opaque reference stands alone and ignores base.
    if (isOpaque(encoded))
        return Url(std::move(encoded));
    UrlHandle handle = handleFor(base.text_);
    if (!handle)
        return std::nullopt; // nothing resolves against an opaque base
    if (encoded.front() == '#') {
        // Only the fragment changes (done here: curl drops the base's last path segment).
        std::string_view baseText = base.text_;
        return Url(std::string(baseText.substr(0, baseText.find('#'))) + encoded);
    }
    if (curl_url_set(handle.get(), CURLUPART_URL, encoded.c_str(), parseFlags) != CURLUE_OK)
        return std::nullopt;
    // Unlike the one-argument parse, this stores curl's resolved form of the URL.
    std::string resolved = getPart(handle.get(), CURLUPART_URL);
    if (resolved.empty() || hasForbiddenAuthorityCharacter(getPart(handle.get(), CURLUPART_HOST)))
        return std::nullopt;
    return Url(std::move(resolved));
}

std::optional<Url>
Url::fromComponents(std::string_view scheme, std::string_view host,
                    const std::vector<std::pair<std::string, std::string>>& queryItems) {
    // scheme and host are appended unescaped and only the query parts are escaped; the result must
    // still parse with curl or nullopt is returned.
    std::string text(scheme);
    text += "://";
    text += host;
    for (std::size_t i = 0; i < queryItems.size(); ++i) {
        text += i == 0 ? '?' : '&';
        text += escapedQueryComponent(queryItems[i].first);
        text += '=';
        text += escapedQueryComponent(queryItems[i].second);
    }
    if (!handleFor(text))
        return std::nullopt;
    return Url(std::move(text));
}

std::optional<Url> Url::forFile(std::string_view absolutePath) {
    if (absolutePath.empty() || absolutePath.front() != '/')
        return std::nullopt;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text = "file://";
    for (unsigned char c : absolutePath) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                          c == '/';
        if (keep) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += hex[c >> 4];
            text += hex[c & 0xF];
        }
    }
    if (!handleFor(text))
        return std::nullopt;
    return Url(std::move(text));
}

std::string Url::scheme() const {
    // The opaque branch lower-cases the scheme here.
    if (isOpaque(text_))
        return Text::asciiLowercased(schemeOf(text_));
    UrlHandle handle = handleFor(text_);
    return handle ? getPart(handle.get(), CURLUPART_SCHEME) : std::string();
}

std::string Url::host() const {
    if (isOpaque(text_))
        return {};
    UrlHandle handle = handleFor(text_);
    return handle ? getPart(handle.get(), CURLUPART_HOST) : std::string();
}

int Url::port() const {
    if (isOpaque(text_))
        return 0;
    UrlHandle handle = handleFor(text_);
    char* value = nullptr;
    // With CURLU_DEFAULT_PORT, curl reports the scheme's default port when none is written.
    if (!handle ||
        curl_url_get(handle.get(), CURLUPART_PORT, &value, CURLU_DEFAULT_PORT) != CURLUE_OK ||
        !value)
        return 0;
    const std::string digits(value);
    curl_free(value);
    int port = 0;
    for (char c : digits) {
        // The bound is checked before each multiply, so the value never passes 65535*10+9.
        // Non-digits and values above 65535 give 0.
        if (c < '0' || c > '9' || port > 65535)
            return 0;
        port = port * 10 + (c - '0');
    }
    return port <= 65535 ? port : 0;
}

std::vector<std::pair<std::string, std::string>> Url::queryItems() const {
    std::vector<std::pair<std::string, std::string>> items;
    std::string query;
    // For opaque URLs the query is the text between the first "?" and the first "#".
    if (isOpaque(text_)) {
        std::string_view text = text_;
        text = text.substr(0, text.find('#'));
        std::size_t mark = text.find('?');
        if (mark != std::string_view::npos)
            query = text.substr(mark + 1);
    } else if (UrlHandle handle = handleFor(text_)) {
        query = getPart(handle.get(), CURLUPART_QUERY);
    }
    if (query.empty())
        return items;
    std::size_t start = 0;
    // Using <= means a trailing "&" yields one empty item, e.g. "a=1&" gives ("a","1") and
    // ("","").
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        std::string_view item(query.data() + start, end - start);
        std::size_t equals = item.find('=');
        // An item without "=" gets an empty value. Only the first "=" splits, so "a=b=c" gives
        // ("a","b=c").
        if (equals == std::string_view::npos)
            items.emplace_back(percentDecoded(item), std::string());
        else
            items.emplace_back(percentDecoded(item.substr(0, equals)),
                               percentDecoded(item.substr(equals + 1)));
        start = end + 1;
    }
    return items;
}

bool Url::isWebAddress() const {
    std::string s = scheme();
    return s == "http" || s == "https";
}

} // namespace cuvo::platform
