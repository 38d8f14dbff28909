#include "platform/Regex.h"

#include <stdexcept>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace text {
namespace {

// Opens `text` as a UTF-8 UText without copying it: the matcher then reports byte offsets.
struct Utf8Text {
    UText ut = UTEXT_INITIALIZER;
    bool ok = false;
    explicit Utf8Text(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        // A null pointer with length 0 is refused by ICU; any valid address will do.
        const char* data = text.empty() ? "" : text.data();
        utext_openUTF8(&ut, data, static_cast<int64_t>(text.size()), &status);
        ok = U_SUCCESS(status);
    }
    ~Utf8Text() { utext_close(&ut); }
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;
};

} // namespace

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
    int32_t timeLimit = 0;

    // A matcher over `text` (which must outlive it), bounded by the time limit; nullptr when ICU
    // cannot make one.
    std::unique_ptr<icu::RegexMatcher> matcher(Utf8Text& text) const {
        if (!text.ok)
            return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(status));
        if (U_FAILURE(status) || !m)
            return nullptr;
        m->reset(&text.ut);
        m->setTimeLimit(timeLimit, status);
        if (U_FAILURE(status))
            return nullptr;
        return m;
    }

    // The current match of `m` in `text`; nothing when ICU reports an error.
    static std::optional<RegexMatch> currentMatch(icu::RegexMatcher& m, std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        RegexMatch match;
        int64_t begin = m.start64(status);
        int64_t end = m.end64(status);
        if (U_FAILURE(status) || begin < 0 || end < begin)
            return std::nullopt;
        match.begin = static_cast<std::size_t>(begin);
        match.end = static_cast<std::size_t>(end);
        match.text = std::string(text.substr(match.begin, match.end - match.begin));
        const int32_t groups = m.groupCount();
        match.groups.reserve(static_cast<std::size_t>(groups));
        for (int32_t g = 1; g <= groups; ++g) {
            int64_t gb = m.start64(g, status);
            int64_t ge = m.end64(g, status);
            if (U_FAILURE(status))
                return std::nullopt;
            if (gb < 0 || ge < gb)
                match.groups.emplace_back(std::nullopt);
            else
                match.groups.emplace_back(std::string(
                    text.substr(static_cast<std::size_t>(gb), static_cast<std::size_t>(ge - gb))));
        }
        return match;
    }

    // Calls `visit(match)` for each match left to right until it returns false. Returns false when
    // the search ended in an evaluation error (time limit, stack limit).
    template <typename Visit> bool forEachMatch(std::string_view text, Visit&& visit) const {
        Utf8Text ut(text);
        auto m = matcher(ut);
        if (!m)
            return false;
        for (;;) {
            UErrorCode status = U_ZERO_ERROR;
            bool found = m->find(status);
            if (U_FAILURE(status))
                return false;
            if (!found)
                return true;
            auto match = currentMatch(*m, text);
            if (!match)
                return false;
            if (!visit(*match))
                return true;
        }
    }

    std::optional<RegexMatch> whole(std::string_view text) const {
        Utf8Text ut(text);
        auto m = matcher(ut);
        if (!m)
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        bool matched = m->matches(status);
        if (U_FAILURE(status) || !matched)
            return std::nullopt;
        return currentMatch(*m, text);
    }

    // Expands ICU's replacement syntax ("$1", "${name}", "\\$") for one match; nothing when the
    // replacement names a group that does not exist.
    std::optional<std::string> expand(std::string_view replacement, const RegexMatch& match) const {
        std::string out;
        for (std::size_t i = 0; i < replacement.size(); ++i) {
            char c = replacement[i];
            if (c == '\\') {
                if (++i < replacement.size())
                    out += replacement[i];
                continue;
            }
            if (c != '$') {
                out += c;
                continue;
            }
            std::size_t group = 0;
            if (i + 1 < replacement.size() && replacement[i + 1] == '{') {
                std::size_t close = replacement.find('}', i + 2);
                if (close == std::string_view::npos)
                    return std::nullopt;
                std::string name(replacement.substr(i + 2, close - i - 2));
                UErrorCode status = U_ZERO_ERROR;
                int32_t number =
                    pattern->groupNumberFromName(icu::UnicodeString::fromUTF8(name), status);
                if (U_FAILURE(status) || number < 0)
                    return std::nullopt;
                group = static_cast<std::size_t>(number);
                i = close;
            } else {
                // Digits are taken while they still name an existing group.
                std::size_t j = i + 1;
                bool any = false;
                while (j < replacement.size() && replacement[j] >= '0' && replacement[j] <= '9') {
                    std::size_t next = group * 10 + static_cast<std::size_t>(replacement[j] - '0');
                    if (any && next > match.groups.size())
                        break;
                    group = next;
                    any = true;
                    ++j;
                }
                if (!any || group > match.groups.size())
                    return std::nullopt;
                i = j - 1;
            }
            if (group == 0)
                out += match.text;
            else if (const auto& text = match.groups[group - 1])
                out += *text;
        }
        return out;
    }
};

Regex::Regex(std::string_view pattern, int timeLimit) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    impl_->pattern.reset(icu::RegexPattern::compile(source, 0, parseError, status));
    if (U_FAILURE(status) || !impl_->pattern)
        throw std::invalid_argument("Invalid regular expression (" +
                                    std::string(u_errorName(status)) +
                                    "): " + std::string(pattern));
    impl_->timeLimit = timeLimit;
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::isFound(std::string_view text) const {
    bool found = false;
    impl_->forEachMatch(text, [&](const RegexMatch&) {
        found = true;
        return false;
    });
    return found;
}

bool Regex::matchesWhole(std::string_view text) const {
    return impl_->whole(text).has_value();
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
    std::optional<RegexMatch> first;
    impl_->forEachMatch(text, [&](const RegexMatch& match) {
        first = match;
        return false;
    });
    return first;
}

std::optional<RegexMatch> Regex::wholeMatch(std::string_view text) const {
    return impl_->whole(text);
}

std::vector<RegexMatch> Regex::allMatches(std::string_view text) const {
    std::vector<RegexMatch> matches;
    impl_->forEachMatch(text, [&](const RegexMatch& match) {
        matches.push_back(match);
        return true;
    });
    return matches;
}

std::string Regex::replacingAll(std::string_view text, std::string_view replacement) const {
    std::string out;
    std::size_t copied = 0;
    bool failed = false;
    bool complete = impl_->forEachMatch(text, [&](const RegexMatch& match) {
        auto expanded = impl_->expand(replacement, match);
        if (!expanded) {
            failed = true;
            return false;
        }
        out.append(text.substr(copied, match.begin - copied));
        out += *expanded;
        copied = match.end;
        return true;
    });
    if (!complete || failed)
        return std::string(text);
    out.append(text.substr(copied));
    return out;
}

std::string
Regex::replacingAll(std::string_view text,
                    const std::function<std::string(const RegexMatch&)>& replacement) const {
    std::string out;
    std::size_t copied = 0;
    bool complete = impl_->forEachMatch(text, [&](const RegexMatch& match) {
        out.append(text.substr(copied, match.begin - copied));
        out += replacement(match);
        copied = match.end;
        return true;
    });
    if (!complete)
        return std::string(text);
    out.append(text.substr(copied));
    return out;
}

} // namespace text
