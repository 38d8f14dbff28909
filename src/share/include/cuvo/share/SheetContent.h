#pragma once

// What the sheet shows for a phase, decided once for every form of the sheet: the window draws
// these blocks as widgets, the terminal and the printed preview as lines of text, in the same
// order and with the same words. Free of Qt: it is the content, not its drawing.

#include "cuvo/share/ShareImportModel.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::share::SheetContent {

// The sheet's own words.
inline constexpr std::string_view sheetTitle = "Add to Cuvo";
inline constexpr std::string_view cancelLabel = "Cancel";
inline constexpr std::string_view saveLabel = "Save";
// After an ingredient line whose amount was read with doubt.
inline constexpr std::string_view checkAmountMark = "  ← check the amount";

// What a block is, which decides how each form draws it.
enum class Role {
    waiting,          // a spinner and what the sheet waits for
    failureTitle,     // "Couldn’t Import"
    failureMessage,   // why
    savedTitle,       // "Saved to Cuvo"
    handoffError,     // why the last "Save" did not go through
    photo,            // the draft has a photo (the window draws the draft's picture)
    title,            // the recipe's title
    byline,           // publisher • author
    ingredientCount,  // "3 ingredients"
    stepCount,        // "2 steps"
    fileNotice,       // read from a file: check it
    incompleteNotice, // a page without a complete recipe
    readingNotice,    // how the draft was read (a language model that could not be used)
    amountNotice,     // amounts read with doubt, marked in the list
    summary,
    sectionHeading, // "Ingredients", "Method"
    ingredient,     // one ingredient line, as it will be saved; `checkAmountMark` after it
                    // where its amount was read with doubt
    stepTitle,      // a step's own title, before its text
    step,           // one paragraph of a step; the first one numbered
    recipeCount,    // "3 recipes in this document", over the recipes of a document of several
    recipeChoice,   // a recipe's title, with whether Save hands it over; its blocks follow
};

struct Block {
    Role role;
    std::string text;
    // Of a document of several recipes: the recipe (Ready::recipe) the block is of, and for its
    // recipeChoice whether it is chosen.
    std::size_t recipe = 0;
    bool chosen = false;
    friend bool operator==(const Block&, const Block&) = default;
};

// The blocks of `phase`, top to bottom.
std::vector<Block> of(const ShareImportModel::Phase& phase);

// Whether "Save" can be pressed in `phase`: a draft is ready and at least one recipe chosen.
bool isSaveable(const ShareImportModel::Phase& phase);

// Whether the two phases show the same drafts, whichever of them are chosen: a sheet that
// redraws for a choice keeps its place.
bool showsSameDrafts(const ShareImportModel::Phase& a, const ShareImportModel::Phase& b);

// The blocks as text, one block a line (the two counts share one), a blank line before the
// summary and each section, "! " before a handoff error, "[Photo]" for the photo and "• " before
// each ingredient; a recipe of several as "[x] 2. Title" (chosen) or "[ ] 2. Title" after a blank
// line; ends with "\n". No control character but the line breaks: the terminal wraps these lines
// to its width.
std::string text(const std::vector<Block>& blocks);

} // namespace cuvo::share::SheetContent
