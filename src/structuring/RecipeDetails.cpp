#include "RecipeDetails.h"

#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <charconv>

namespace cuvo::structuring::RecipeDetails {

namespace {

// Labels that open a yield line, longest first, so that "Yields: 4" reads "4", never "s: 4".
constexpr std::string_view yieldLabels[] = {
    "servings", "yields", "serves", "yield", "makes",
};
static_assert(platform::Text::hasNoEmptyWord(yieldLabels));

// A line of details holds a duration or one of these words (a time without a unit, "Prep time:
// 10", names its kind with "time").
constexpr std::string_view detailWords[] = {"serv", "yield", "make", "portion", "people", "time"};
static_assert(platform::Text::hasNoEmptyWord(detailWords));

// A line of 60 characters or more is prose, not a yield.
constexpr std::size_t yieldLineCharacterLimit = 60;

// Separators that split a line of details wherever they stand.
constexpr std::string_view separators[] = {"·", "•", "|", ";"};
// Dashes that split only with white space on both sides: "4-6" is a range.
constexpr std::string_view spacedSeparators[] = {"-", "–", "—"};
// Punctuation that splits only before white space or at the end: "1.5" and "1,5" are numbers.
constexpr std::string_view closingSeparators = ".,";
// The first bytes of every separator.
constexpr std::string_view separatorLeads = "|;-.,\t \xC2\xE2";

// A byline's name: at most this many words.
constexpr std::size_t authorMaximumWords = 5;
constexpr std::string_view authorPrefix = "By ";

// Group 1 the kind of time, group 2 its value, which ends before the next kind of time, a comma
// or a semicolon: "Prep time 10 min Cook time 20 min" holds two times.
constexpr std::string_view timePattern =
    R"((?i)(prep|cook|total|active)\s*time\s*:?\s*([0-9][^,;]*?)(?=\s*\b(?:prep|cook|total|active)\b|[,;]|$))";

// Group 1 a number, group 2 its unit.
constexpr std::string_view durationPattern = R"((?i)(\d+)\s*(hours?|hrs?|h|minutes?|mins?|m)\b)";

// A part that is a duration and nothing else: "1 hr 5 mins", "45m".
constexpr std::string_view durationOnlyPattern =
    R"((?i)(?:\d+\s*(?:hours?|hrs?|h|minutes?|mins?|m)\.?(?:\s+and)?\s*)+)";
// A duration given roughly: after "about" or "less than", or as a range ("15 to 20 minutes",
// "4-5 hours", read as its upper end). Group 1 is the duration read.
constexpr std::string_view roughDurationPattern =
    R"((?i)(?:(?:about|around|approx\.?|approximately|roughly|under|over|less than|more than|up to|at least)\s+)?(?:\d+\s*(?:to|-|–)\s*)?(\d+\s*(?:hours?|hrs?|h|minutes?|mins?|m)\.?))";

// A part that names its kind of time first, group 1 the kind, group 2 "time", group 3 a colon,
// group 4 the duration: "Prep 5 minutes", "Cook time: 20 mins", "Ready in 30 min".
constexpr std::string_view leadingKindPattern =
    R"((?i)(prep(?:aration)?|cook(?:ing)?|bake|baking|total|active|ready in)(\s*time)?\s*(:)?\s*(.+))";
// A part that names its kind of time last, group 1 the duration, group 2 the kind: "10 min prep".
constexpr std::string_view trailingKindPattern =
    R"((?i)(.+?)\s+(prep(?:aration)?|cook(?:ing)?|total|active)(?:\s*time)?)";

// A yield without a label: "4 servings", "6-8 portions".
constexpr std::string_view servingsPattern =
    R"((?i)\d+(?:\s*[-–]\s*\d+)?\s+(?:servings?|portions?|people))";

const platform::LazyRegex timeRegex{timePattern};
const platform::LazyRegex durationRegex{durationPattern};
const platform::LazyRegex durationOnlyRegex{durationOnlyPattern};
const platform::LazyRegex roughDurationRegex{roughDurationPattern};
const platform::LazyRegex leadingKindRegex{leadingKindPattern};
const platform::LazyRegex trailingKindRegex{trailingKindPattern};
const platform::LazyRegex servingsRegex{servingsPattern};

enum class Kind { yield, prep, cook, total, author };

// One detail of a line: its kind and its value.
struct Detail {
    Kind kind;
    std::string text;                     // the yield or the author
    std::optional<std::int64_t> duration; // the time
    // A line of this detail alone is a line of details: a labelled yield, or a time named with
    // "time", a colon, or as a preparation or total time. "Cook 15 minutes" alone is a step.
    bool standsAlone = false;
};

bool containsIgnoringAsciiCase(std::string_view text, std::string_view needle) {
    for (std::size_t start = 0; start + needle.size() <= text.size(); ++start)
        if (platform::Text::startsWithIgnoringASCIICase(text.substr(start), needle))
            return true;
    return false;
}

// Byte offset just past the horizontal white space that starts at `position`.
std::size_t skippingWhitespace(std::string_view text, std::size_t position) {
    while (position < text.size()) {
        std::size_t next = position;
        if (!platform::Text::isWhitespace(platform::Text::nextCodePoint(text, next)))
            break;
        position = next;
    }
    return position;
}

bool isWhitespaceAt(std::string_view text, std::size_t position) {
    return position < text.size() &&
           platform::Text::isWhitespace(platform::Text::nextCodePoint(text, position));
}

bool isWhitespaceBefore(std::string_view text, std::size_t position) {
    if (position == 0)
        return false;
    std::size_t start = position - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return platform::Text::isWhitespace(platform::Text::nextCodePoint(text, start));
}

// The full stop at `position` closes an initial ("By J. R. Smith"): a capital letter alone.
bool isInitial(std::string_view text, std::size_t position) {
    return text[position] == '.' && position >= 1 && text[position - 1] >= 'A' &&
           text[position - 1] <= 'Z' && (position == 1 || text[position - 2] == ' ');
}

// The value of a yield line: what follows a yield label, optional white space, an optional colon
// and optional white space; nothing when the line is not a yield line.
std::optional<std::string_view> yieldValue(std::string_view text) {
    for (const auto label : yieldLabels) {
        if (!platform::Text::startsWithIgnoringASCIICase(text, label))
            continue;
        std::size_t position = skippingWhitespace(text, label.size());
        if (position < text.size() && text[position] == ':')
            position = skippingWhitespace(text, position + 1);
        if (position < text.size())
            return text.substr(position);
        // Only the label (and separators): the line has no value.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> shortYield(std::string_view text) {
    const auto value = yieldValue(text);
    if (!value || platform::Text::characterCount(text) >= yieldLineCharacterLimit)
        return std::nullopt;
    return std::string(*value);
}

// A decimal integer of ASCII digits; 0 when it does not convert (too long, other digits).
std::int64_t decimalValue(std::string_view digits) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return value;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every duration is a digit followed by its unit, which starts with h or m, perhaps after a
// space.
bool mayHoldDuration(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (!isDigit(text[i]))
            continue;
        std::size_t unit = i + 1;
        if (text[unit] == ' ' && unit + 1 < text.size())
            ++unit;
        const char c = platform::Text::asciiLowercased(text[unit]);
        if (c == 'h' || c == 'm')
            return true;
    }
    return false;
}

bool holdsDetailWord(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = platform::Text::asciiLowercased(text[i]);
        for (const std::string_view word : detailWords)
            if (word.front() == c &&
                platform::Text::startsWithIgnoringASCIICase(text.substr(i), word))
                return true;
    }
    return false;
}

Kind kindOfTime(std::string_view label) {
    const std::string kind = platform::Text::asciiLowercased(label);
    if (kind.starts_with("prep"))
        return Kind::prep;
    if (kind.starts_with("total") || kind.starts_with("ready"))
        return Kind::total;
    return Kind::cook;
}

// The minutes of a text that is a duration and nothing else.
std::optional<std::int64_t> durationOnly(std::string_view text) {
    if (!durationOnlyRegex().matchesWhole(text))
        return std::nullopt;
    return minutes(text);
}

// The minutes of a text that is a rough duration and nothing else.
std::optional<std::int64_t> roughDuration(std::string_view text) {
    const auto match = roughDurationRegex().wholeMatch(text);
    return match ? minutes(match->group(1).value_or("")) : std::nullopt;
}

std::optional<Detail> detailOf(std::string_view part) {
    if (auto name = author(part))
        return Detail{Kind::author, std::move(*name), std::nullopt, false};
    if (auto yield = shortYield(part))
        return Detail{Kind::yield, std::move(*yield), std::nullopt, true};
    // The patterns below are tried only where their words can be: most parts are prose.
    if (!part.empty() && isDigit(part.front()) && servingsRegex().matchesWhole(part))
        return Detail{Kind::yield, std::string(part), std::nullopt, false};
    if (!mayHoldDuration(part))
        return std::nullopt;
    if (const auto total = durationOnly(part))
        return Detail{Kind::total, {}, total, false};
    if (const auto match = leadingKindRegex().wholeMatch(part)) {
        const std::string value = match->group(4).value_or("");
        const Kind kind = kindOfTime(match->group(1).value_or(""));
        if (const auto duration = durationOnly(value)) {
            const bool named = match->group(2) || match->group(3) || kind != Kind::cook;
            return Detail{kind, {}, duration, named};
        }
        // A rough time is a detail only beside others: "Cook time: about 20 min" alone is not
        // read.
        if (const auto duration = roughDuration(value))
            return Detail{kind, {}, duration, false};
    }
    if (const auto match = trailingKindRegex().wholeMatch(part))
        if (const auto duration = durationOnly(match->group(1).value_or("")))
            return Detail{kindOfTime(match->group(2).value_or("")), {}, duration, false};
    return std::nullopt;
}

void apply(Detail detail, model::RecipeDraft& draft) {
    switch (detail.kind) {
    case Kind::yield:
        draft.yield = std::move(detail.text);
        break;
    case Kind::author:
        draft.author = std::move(detail.text);
        break;
    case Kind::prep:
        draft.prepMinutes = detail.duration;
        break;
    case Kind::cook:
        draft.cookMinutes = detail.duration;
        break;
    case Kind::total:
        draft.totalMinutes = detail.duration;
        break;
    }
}

// The line's times, each named with "time"; false when it names none.
bool readTimes(std::string_view text, model::RecipeDraft& draft) {
    // Every such line holds the word "time"; no other character folds to its letters.
    if (!containsIgnoringAsciiCase(text, "time"))
        return false;
    const auto matches = timeRegex().allMatches(text);
    for (const auto& match : matches) {
        const auto value = minutes(match.group(2).value_or(""));
        const std::string kind = platform::Text::lowercased(match.group(1).value_or(""));
        if (kind == "prep")
            draft.prepMinutes = value;
        else if (kind == "cook" || kind == "active")
            draft.cookMinutes = value;
        else
            draft.totalMinutes = value;
    }
    return !matches.empty();
}

} // namespace

std::vector<std::string> parts(std::string_view line) {
    std::vector<std::string> result;
    std::size_t start = 0;
    const auto cut = [&](std::size_t end, std::size_t next) {
        if (std::string part = platform::Text::trimmed(line.substr(start, end - start));
            !part.empty())
            result.push_back(std::move(part));
        start = next;
    };
    for (std::size_t position = 0; position < line.size();) {
        // Every separator starts with one of these bytes (the others lead "·", "•", "–", "—").
        if (separatorLeads.find(line[position]) == std::string_view::npos) {
            ++position;
            continue;
        }
        const std::string_view rest = line.substr(position);
        const auto startsWithAny = [&](const auto& marks) {
            return std::ranges::find_if(
                marks, [&](std::string_view mark) { return rest.starts_with(mark); });
        };
        // A wide gap: a tab, or a run of spaces that a page's text keeps between columns.
        if (rest.starts_with('\t') || rest.starts_with("  ")) {
            const std::size_t next = std::min(line.find_first_not_of(" \t", position), line.size());
            cut(position, next);
            position = next;
            continue;
        }
        if (const auto mark = startsWithAny(separators); mark != std::ranges::end(separators)) {
            cut(position, position + mark->size());
            position += mark->size();
            continue;
        }
        if (const auto dash = startsWithAny(spacedSeparators);
            dash != std::ranges::end(spacedSeparators) && isWhitespaceBefore(line, position) &&
            isWhitespaceAt(line, position + dash->size())) {
            cut(position, position + dash->size());
            position += dash->size();
            continue;
        }
        if (closingSeparators.find(rest.front()) != std::string_view::npos &&
            (rest.size() == 1 || isWhitespaceAt(line, position + 1)) &&
            !isInitial(line, position)) {
            cut(position, position + 1);
            ++position;
            continue;
        }
        ++position;
    }
    cut(line.size(), line.size());
    return result;
}

std::optional<std::string> author(std::string_view part) {
    if (!part.starts_with(authorPrefix))
        return std::nullopt;
    std::string name = platform::Text::trimmed(part.substr(authorPrefix.size()));
    std::size_t position = 0;
    const char32_t first = name.empty() ? U'\0' : platform::Text::nextCodePoint(name, position);
    if (!platform::Text::isLetter(first) || platform::Text::isLowercaseLetter(first) ||
        std::ranges::count(name, ' ') >= static_cast<std::ptrdiff_t>(authorMaximumWords))
        return std::nullopt;
    return name;
}

bool readPart(std::string_view part, model::RecipeDraft& draft) {
    std::optional<Detail> detail = detailOf(part);
    if (!detail || detail->kind == Kind::author)
        return false;
    apply(std::move(*detail), draft);
    return true;
}

namespace {

// Reads a line of several parts, all of them details, not all of them authors.
bool readParts(const std::vector<std::string>& pieces, model::RecipeDraft& draft) {
    if (pieces.size() < 2)
        return false;
    std::vector<Detail> details;
    for (const std::string& piece : pieces) {
        std::optional<Detail> detail = detailOf(piece);
        if (!detail)
            return false;
        details.push_back(std::move(*detail));
    }
    if (std::ranges::none_of(details, [](const Detail& d) { return d.kind != Kind::author; }))
        return false;
    for (Detail& detail : details)
        apply(std::move(detail), draft);
    return true;
}

} // namespace

bool read(std::string_view text, model::RecipeDraft& draft) {
    // Details hold a duration, a yield's word or a time's: most lines, prose, need no more look.
    if (!mayHoldDuration(text) && !holdsDetailWord(text))
        return false;
    const std::vector<std::string> pieces = parts(text);
    if (readParts(pieces, draft))
        return true;
    // A yield line that ends a sentence ("Serves 8.") is read without its full stop.
    if (auto yield =
            shortYield(pieces.size() == 1 && text.ends_with('.') ? pieces.front() : text)) {
        draft.yield = std::move(*yield);
        return true;
    }
    if (readTimes(text, draft))
        return true;
    if (pieces.size() == 1) {
        std::optional<Detail> detail = detailOf(pieces.front());
        if (detail && detail->standsAlone && detail->kind != Kind::author) {
            apply(std::move(*detail), draft);
            return true;
        }
    }
    return false;
}

bool readWrapped(std::string_view text, std::string_view next, model::RecipeDraft& draft) {
    return readParts(parts(std::string(text) + " " + std::string(next)), draft);
}

std::optional<std::int64_t> minutes(std::string_view text) {
    std::int64_t total = 0;
    for (const auto& match : durationRegex().allMatches(text)) {
        std::int64_t value = decimalValue(match.group(1).value_or(""));
        const std::string unit = platform::Text::lowercased(match.group(2).value_or(""));
        // A duration too large to count in minutes is skipped rather than wrapped.
        if (unit.starts_with('h') && __builtin_mul_overflow(value, 60, &value))
            continue;
        std::int64_t sum = 0;
        if (__builtin_add_overflow(total, value, &sum))
            continue;
        total = sum;
    }
    if (total > 0)
        return total;
    return std::nullopt;
}

} // namespace cuvo::structuring::RecipeDetails
