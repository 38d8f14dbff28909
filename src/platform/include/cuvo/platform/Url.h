#pragma once

// An absolute URL value, parsed and written by libcurl's URL API.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cuvo::platform {

class Url {
public:
    // An absolute URL from its text; nothing when the text is not one.
    static std::optional<Url> parse(std::string_view text);
    // `reference` resolved against `base` (a relative path, an absolute path, or a full URL).
    static std::optional<Url> parse(std::string_view reference, const Url& base);
    // Builds "scheme://host?name=value…" with each query value escaped so that reading it back
    // with a URL-components parser gives exactly the value.
    static std::optional<Url>
    fromComponents(std::string_view scheme, std::string_view host,
                   const std::vector<std::pair<std::string, std::string>>& queryItems);

    // The file: URL of an absolute local path, every byte but letters, digits, "-._~/" escaped.
    // Nothing for a relative path.
    static std::optional<Url> forFile(std::string_view absolutePath);

    const std::string& absoluteString() const { return text_; }
    std::string scheme() const; // lower case
    std::string host() const;   // as written (not percent-decoded); empty when there is none
    // The port, the scheme's default when none is written (80 for http, 443 for https); 0 when
    // there is neither.
    int port() const;
    // Query items with their values decoded as a URL-components parser does ("+" stays "+").
    std::vector<std::pair<std::string, std::string>> queryItems() const;
    bool isWebAddress() const; // scheme http or https

    friend bool operator==(const Url&, const Url&) = default;

private:
    explicit Url(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

} // namespace cuvo::platform
