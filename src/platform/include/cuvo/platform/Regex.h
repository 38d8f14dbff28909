#pragma once

// Regular expressions in ICU syntax, run by ICU's engine. Patterns are passed exactly as written.
// Every search is bounded by ICU's time limit: an input that makes a pattern backtrack without
// end, like any other evaluation error, counts as no match.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::platform {

struct RegexMatch {
    std::size_t begin = 0; // byte offsets into the searched text
    std::size_t end = 0;
    std::string text;
    // Capture groups 1…n; absent when the group did not take part in the match.
    std::vector<std::optional<std::string>> groups;

    const std::optional<std::string>& group(std::size_t number) const {
        return groups.at(number - 1);
    }
};

class Regex {
public:
    // ICU's time limit for each search, in its (roughly millisecond) units: long enough for a
    // page of tens of megabytes, short enough that a backtracking pattern gives up promptly.
    static constexpr int defaultTimeLimit = 1000;

    // Throws std::invalid_argument when ICU refuses the pattern (a programming error).
    // `timeLimit` is for tests only; the system always uses the default.
    explicit Regex(std::string_view pattern, int timeLimit = defaultTimeLimit);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool isFound(std::string_view text) const;
    bool matchesWhole(std::string_view text) const;
    std::optional<RegexMatch> firstMatch(std::string_view text) const;
    std::optional<RegexMatch> wholeMatch(std::string_view text) const;
    // Every match, left to right and not overlapping. Stops at the first evaluation error.
    std::vector<RegexMatch> allMatches(std::string_view text) const;
    // Replaces every match with `replacement` in ICU's replacement syntax ("$1", "\\$").
    // On an evaluation error the text comes back unchanged.
    std::string replacingAll(std::string_view text, std::string_view replacement) const;
    // Replaces every match with what `replacement` gives for it. On an evaluation error the text
    // comes back unchanged.
    std::string
    replacingAll(std::string_view text,
                 const std::function<std::string(const RegexMatch&)>& replacement) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A pattern of the code, compiled once on first use, whichever thread comes first; the others
// wait for it. Declared at namespace scope beside the code that searches with it and called like
// a function: `const LazyRegex durationRegex{durationPattern};` … `durationRegex().isFound(text)`.
// Construction only keeps the pattern, so such constants cost nothing until they are used.
class LazyRegex {
public:
    // `pattern` must outlive the object: in practice a string literal or a constexpr constant.
    constexpr explicit LazyRegex(std::string_view pattern) : pattern_(pattern) {}
    LazyRegex(const LazyRegex&) = delete;
    LazyRegex& operator=(const LazyRegex&) = delete;

    // Throws std::invalid_argument, as Regex does, when ICU refuses the pattern.
    const Regex& operator()() const;

private:
    std::string_view pattern_;
    mutable std::once_flag compiled_;
    mutable std::optional<Regex> regex_;
};

} // namespace cuvo::platform
