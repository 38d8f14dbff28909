#include "cuvo/platform/Regex.h"

#include <algorithm>
#include <stdexcept>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace cuvo::platform {

namespace {

// The searched text as ICU's engine wants it. The engine runs markedly faster over UTF-16 held in
// one piece than over UTF-8 read through UText, even counting the conversion, so the text is
// converted once per search and match offsets are mapped back to UTF-8 byte offsets. Ill-formed
// bytes become U+FFFD, each maximal ill-formed subpart one code unit.
class Subject {
public:
    explicit Subject(std::string_view text) : utf8_(text) {
        if (text.size() > static_cast<std::size_t>(INT32_MAX))
            return; // beyond what a UnicodeString holds: ok_ stays false, nothing matches
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        const auto length = static_cast<int32_t>(text.size());
        // UTF-16 never needs more code units than UTF-8 has bytes.
        UChar* buffer = utf16_.getBuffer(std::max<int32_t>(length, 1));
        if (!buffer)
            return;
        int32_t units = 0;
        int64_t nextCheckpoint = checkpointInterval;
        for (int32_t i = 0; i < length;) {
            if (units >= nextCheckpoint) {
                checkpoints_.push_back({units, static_cast<std::size_t>(i)});
                nextCheckpoint = units + checkpointInterval;
            }
            if (bytes[i] < 0x80) {
                buffer[units++] = bytes[i++];
                continue;
            }
            ascii_ = false;
            UChar32 c;
            U8_NEXT_OR_FFFD(bytes, i, length, c);
            U16_APPEND_UNSAFE(buffer, units, c);
        }
        utf16_.releaseBuffer(units);
        ok_ = true;
    }

    bool ok() const { return ok_; }
    const icu::UnicodeString& utf16() const { return utf16_; }
    std::string_view utf8() const { return utf8_; }

    // The UTF-8 byte offset of a UTF-16 index. Offsets asked for in increasing order cost time in
    // proportion to the distance between them; `mark()` keeps a position to return to.
    std::size_t byteOffset(int64_t index) {
        if (ascii_)
            return static_cast<std::size_t>(index);
        if (index < cursor_.units)
            cursor_ = index >= mark_.units ? mark_ : Position{};
        if (index - cursor_.units > checkpointInterval) {
            // Jump to the last checkpoint at or before the index.
            auto after = std::upper_bound(
                checkpoints_.begin(), checkpoints_.end(), index,
                [](int64_t value, const Position& position) { return value < position.units; });
            if (after != checkpoints_.begin() && std::prev(after)->units > cursor_.units)
                cursor_ = *std::prev(after);
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(utf8_.data());
        const std::size_t length = utf8_.size();
        while (cursor_.units < index && cursor_.bytes < length) {
            UChar32 c;
            U8_NEXT_OR_FFFD(bytes, cursor_.bytes, length, c);
            cursor_.units += U16_LENGTH(c);
        }
        return cursor_.bytes;
    }
    void mark() { mark_ = cursor_; }

private:
    struct Position {
        int64_t units = 0;
        std::size_t bytes = 0;
    };
    // Known positions about every few thousand code units, so that mapping an offset far into a
    // large non-ASCII text does not decode it from the start.
    static constexpr int64_t checkpointInterval = 4096;
    std::vector<Position> checkpoints_;
    std::string_view utf8_;
    icu::UnicodeString utf16_;
    bool ascii_ = true;
    bool ok_ = false;
    Position cursor_;
    Position mark_;
};

} // namespace

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
    int32_t timeLimit = 0;

    // A matcher over `subject` (which must outlive it), bounded by the time limit; nullptr when
    // ICU cannot make one.
    std::unique_ptr<icu::RegexMatcher> matcher(const Subject& subject) const {
        if (!subject.ok())
            return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(status));
        if (U_FAILURE(status) || !m)
            return nullptr;
        m->reset(subject.utf16());
        m->setTimeLimit(timeLimit, status);
        if (U_FAILURE(status))
            return nullptr;
        return m;
    }

    // The current match of `m`; nothing when ICU reports an error.
    static std::optional<RegexMatch> currentMatch(icu::RegexMatcher& m, Subject& subject) {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t begin = m.start64(status);
        const int64_t end = m.end64(status);
        if (U_FAILURE(status) || begin < 0 || end < begin)
            return std::nullopt;
        const std::string_view text = subject.utf8();
        RegexMatch match;
        match.begin = subject.byteOffset(begin);
        // Groups usually lie inside the match: map them from its start.
        subject.mark();
        const int32_t groups = m.groupCount();
        match.groups.reserve(static_cast<std::size_t>(groups));
        for (int32_t g = 1; g <= groups; ++g) {
            const int64_t groupBegin = m.start64(g, status);
            const int64_t groupEnd = m.end64(g, status);
            if (U_FAILURE(status))
                return std::nullopt;
            if (groupBegin < 0 || groupEnd < groupBegin) {
                match.groups.emplace_back(std::nullopt);
                continue;
            }
            const std::size_t from = subject.byteOffset(groupBegin);
            const std::size_t to = subject.byteOffset(groupEnd);
            match.groups.emplace_back(std::string(text.substr(from, to - from)));
        }
        match.end = subject.byteOffset(end);
        match.text = std::string(text.substr(match.begin, match.end - match.begin));
        return match;
    }

    // Calls `visit(match)` for each match left to right until it returns false. Returns false when
    // the search ended in an evaluation error (time limit, stack limit).
    template <typename Visit> bool forEachMatch(std::string_view text, Visit&& visit) const {
        Subject subject(text);
        auto m = matcher(subject);
        if (!m)
            return false;
        for (;;) {
            UErrorCode status = U_ZERO_ERROR;
            bool found = m->find(status);
            if (U_FAILURE(status))
                return false;
            if (!found)
                return true;
            auto match = currentMatch(*m, subject);
            if (!match)
                return false;
            if (!visit(*match))
                return true;
        }
    }

    std::optional<RegexMatch> whole(std::string_view text) const {
        Subject subject(text);
        auto m = matcher(subject);
        if (!m)
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        bool matched = m->matches(status);
        if (U_FAILURE(status) || !matched)
            return std::nullopt;
        return currentMatch(*m, subject);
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
    Subject subject(text);
    auto m = impl_->matcher(subject);
    if (!m)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m->find(status);
    return U_SUCCESS(status) && found;
}

bool Regex::matchesWhole(std::string_view text) const {
    Subject subject(text);
    auto m = impl_->matcher(subject);
    if (!m)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const bool matched = m->matches(status);
    return U_SUCCESS(status) && matched;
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

const Regex& LazyRegex::operator()() const {
    std::call_once(compiled_, [this] { regex_.emplace(pattern_); });
    return *regex_;
}

} // namespace cuvo::platform
