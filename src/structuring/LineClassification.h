#pragma once

// What a line of document text is: screen clutter, a status bar, a section heading, or content;
// and where a method paragraph ends. Pure functions over constant word lists. (Lines of details,
// the yield and times, are RecipeDetails'.)

#include "cuvo/document/TextLine.h"
#include "cuvo/platform/Text.h"

#include <span>
#include <string>
#include <string_view>

namespace cuvo::structuring::LineClassification {

// Section headings, lower case: the text compared with them is lower-cased first.
using HeadingList = std::span<const std::string_view>;

// In the languages of the recipe pages and books that users share most.
inline constexpr std::string_view ingredientHeadings[] = {
    "ingredients",
    "ingredient",
    "what you'll need",
    "what you\u2019ll need",
    "you will need",
    "you'll need",
    "shopping list",
    "zutaten",
    "ingr\u00E9dients",
    "ingredientes",
    "ingredienti",
    "ingredi\u00EBnten",
    "ingredienten",
    "ingredienser",
    "sk\u0142adniki",
    "ainekset",
    "suroviny",
    "hozz\u00E1val\u00F3k",
    "malzemeler",
    "\u03C5\u03BB\u03B9\u03BA\u03AC",
    "\u0438\u043D\u0433\u0440\u0435\u0434\u0438\u0435\u043D\u0442\u044B",
};
inline constexpr std::string_view directionHeadings[] = {
    "directions",
    "instructions",
    "method",
    "preparation",
    "steps",
    "how to make it",
    "how to make",
    "procedure",
    "zubereitung",
    "anleitung",
    "pr\u00E9paration",
    "\u00E9tapes",
    "preparaci\u00F3n",
    "elaboraci\u00F3n",
    "instrucciones",
    "modo de preparo",
    "modo de preparaci\u00F3n",
    "preparazione",
    "procedimento",
    "bereiding",
    "bereidingswijze",
    "werkwijze",
    "g\u00F6r s\u00E5 h\u00E4r",
    "tillagning",
    "fremgangsm\u00E5de",
    "fremgangsm\u00E5te",
    "przygotowanie",
    "spos\u00F3b przygotowania",
    "valmistus",
    "postup",
    "elk\u00E9sz\u00EDt\u00E9s",
    "haz\u0131rlan\u0131\u015F\u0131",
    "yap\u0131l\u0131\u015F\u0131",
    "\u03B5\u03BA\u03C4\u03AD\u03BB\u03B5\u03C3\u03B7",
    "\u03BF\u03B4\u03B7\u03B3\u03AF\u03B5\u03C2",
    "\u043F\u0440\u0438\u0433\u043E\u0442\u043E\u0432\u043B\u0435\u043D\u0438\u0435",
};
inline constexpr std::string_view otherHeadings[] = {
    "notes",         "note",    "nutrition",       "nutrition facts", "tips",
    "cook's notes",  "reviews", "related recipes", "storage",         "notizen",
    "tipps",         "astuces", "notas",           "consejos",        "note e consigli",
    "tips & tricks", "video",   "comments",        "equipment",
};
static_assert(platform::Text::hasNoEmptyWord(ingredientHeadings));
static_assert(platform::Text::hasNoEmptyWord(directionHeadings));
static_assert(platform::Text::hasNoEmptyWord(otherHeadings));

// The line key: the text trimmed of white space, lower-cased, with every character before its
// first letter removed (bullets, digits, punctuation). Empty when the text has no letter.
std::string lineKey(std::string_view text);
// The line key of a text that is already trimmed and lower-cased.
std::string lineKeyOfLowercased(std::string_view text);

// The key is the label of a button or a site element (an app's "Save", "Jump to recipe"), or
// begins with one of a few such phrases.
bool isNoise(std::string_view key);

// The marks that start the items of lists: bullets, the boxes of checklists, dashes.
inline constexpr std::u32string_view bulletCharacters = U"•◦▪▫‣*○●▢☐□◻-–—";

// The text without the list bullet it starts with and the white space after it; the text itself
// when it starts with none.
std::string_view withoutBullet(std::string_view text);

// The text begins with an amount: an optional bullet, optional white space, then a digit or a
// vulgar fraction.
bool startsWithQuantity(std::string_view text);

// A phone's status bar: a clock time (with an optional date or weekday) or a battery percentage,
// and nothing else.
bool isStatusBar(std::string_view text);

// `text` is a line's trimmed, lower-cased text; true when it is one of `headings`, alone or with a
// short note after it ("ingredients (serves 4)") that is not an amount.
bool isHeading(std::string_view text, HeadingList headings);

// The text may be a recipe's title: 3 to 80 characters with a letter, not an amount, not a
// sentence (it does not end with a full stop) and not a byline (no "•").
bool isTitleCandidate(std::string_view text);

// How the lines around a line show where paragraphs end.
enum class ParagraphBreaks {
    // By blocks: a line that starts a block may begin a paragraph (each line of a text file
    // without blank lines, a line after a wider gap on a page).
    blocks,
    // By the author's breaks: the lines around use blank lines or wide gaps between their
    // paragraphs, so only a line after one may begin a paragraph.
    marked,
};

// Whether `line` begins a new method paragraph after `paragraph`, the text collected so far: it
// may by `breaks`, and its text does not run on (it starts in lower case, or `paragraph` ends
// with a comma, a dash, a connecting word).
bool startsParagraph(const document::TextLine& line, std::string_view paragraph,
                     ParagraphBreaks breaks);

} // namespace cuvo::structuring::LineClassification
