#pragma once

// What a line of document text is: screen clutter, a status bar, a yield or time line, a section
// heading, or content; and where a method paragraph ends. Pure functions over constant tables.

#include "cuvo/document/TextLine.h"
#include "cuvo/model/RecipeDraft.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cuvo::structuring {

namespace RecipeTextParser {

// The word lists are lower case: the text compared with them is lower-cased first.

// Buttons and labels of recipe apps and sites; a line whose key equals one of them is dropped.
inline constexpr std::array<std::string_view, 26> noise = {
    "cook",
    "save",
    "saved",
    "share",
    "scale",
    "print",
    "jump to recipe",
    "read the story",
    "start cooking",
    "mark as cooked",
    "add notes",
    "customize units",
    "add to grocery list in reminders",
    "add to grocery list",
    "recipe units are from the publisher.",
    "save recipe",
    "rate",
    "review",
    "reviews",
    "comments",
    "advertisement",
    "ready to cook?",
    "jump to",
    "pin",
    "email",
    "more",
};

// A line whose key begins with one of these is dropped; tested in this order.
inline constexpr std::array<std::string_view, 3> noisePrefixes = {
    "recipe units are from",
    "click here to see",
    "customize units",
};

// A paragraph whose last word is one of these is continued by the next line.
inline constexpr std::array<std::string_view, 20> connectors = {
    "and",  "or",  "but",  "the",   "a",    "an", "of", "to", "in",   "into",
    "with", "for", "over", "until", "then", "on", "at", "by", "from", "about",
};

// A paragraph that ends with one of these characters is continued by the next line.
inline constexpr std::array<std::string_view, 7> continuationCharacters = {
    ",", ";", "(", "\u2013", "\u2014", "-", "&",
};

using HeadingList = std::span<const std::string_view>;

inline constexpr std::array<std::string_view, 7> ingredientHeadingList = {
    "ingredients",   "ingredient",  "what you'll need", "what you\u2019ll need",
    "you will need", "you'll need", "shopping list",
};
inline constexpr std::array<std::string_view, 8> directionHeadingList = {
    "directions", "instructions",   "method",      "preparation",
    "steps",      "how to make it", "how to make", "procedure",
};
inline constexpr std::array<std::string_view, 9> otherHeadingList = {
    "notes",        "note",    "nutrition",       "nutrition facts", "tips",
    "cook's notes", "reviews", "related recipes", "storage",
};
inline constexpr HeadingList ingredientHeadings{ingredientHeadingList};
inline constexpr HeadingList directionHeadings{directionHeadingList};
inline constexpr HeadingList otherHeadings{otherHeadingList};

// Labels that open a yield line, longest first, so that "Yields: 4" reads "4", never "s: 4".
inline constexpr std::array<std::string_view, 5> yieldLabels = {
    "servings", "yields", "serves", "yield", "makes",
};

// A line of 60 characters or more is prose, not a yield.
inline constexpr std::size_t yieldLineCharacterLimit = 60;

// The line key: the text trimmed of white space, lower-cased, with every character before its
// first letter removed (bullets, digits, punctuation). Empty when the text has no letter.
std::string lineKey(std::string_view text);
// The line key of a text that is already trimmed and lower-cased.
std::string lineKeyOfLowercased(std::string_view text);

// The key is one of the `noise` entries or begins with one of the `noisePrefixes`.
bool isNoise(std::string_view key);

// The text begins with an amount: an optional bullet, optional white space, then a digit or a
// vulgar fraction.
bool startsWithQuantity(std::string_view text);

// A phone's status bar: a clock time (with an optional date or weekday) or a battery percentage,
// and nothing else.
bool isStatusBar(std::string_view text);

// `text` is a line's trimmed, lower-cased text; true when it is one of `headings`, alone or with a
// short note after it ("ingredients (serves 4)") that is not an amount.
bool isHeading(std::string_view text, HeadingList headings);

// Reads a yield line or a line of preparation, cooking or total times into `draft`; true when
// the line was such a metadata line (`draft` is unchanged otherwise). `text` is a trimmed line.
bool metadata(std::string_view text, model::RecipeDraft& draft);

// The total of the durations written in `text` ("1 hr 30 mins" is 90); nothing when no positive
// duration is found. A number without a unit never counts.
std::optional<std::int64_t> minutes(std::string_view text);

// Whether `line` begins a new method paragraph after `paragraph`, the text collected so far.
bool startsParagraph(const document::TextLine& line, std::string_view paragraph);

} // namespace RecipeTextParser

} // namespace cuvo::structuring
