#pragma once

// The sheet laid out as lines of text for a terminal of a given size: the bar with the keys, a
// rule, and the sheet's content (SheetContent) wrapped to the width. A content longer than the
// terminal is shown a screenful at a time from a line the user scrolls to, the bar staying in
// sight.

#include "cuvo/share/ShareImportModel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cuvo::share::SheetTextView {

// Narrower than this, the bar and the preview no longer read as a sheet: the sheet is printed
// instead.
inline constexpr std::size_t narrowestWidth = 30;

// The mark of a view that goes on below the terminal's last row.
inline constexpr const char* moreMark = "… ↑↓ to scroll";

// The keys 1 to this choose the recipes of a document of several (the first nine of them).
inline constexpr std::size_t choiceKeys = 9;

struct Size {
    std::size_t columns = 0;
    std::size_t rows = 0; // 0: unknown, nothing is cut
};

// The lines of one view, at most `size.columns` wide and, when the rows are known, fewer than
// them (a row stays free for the cursor): the bar (with the keys that choose recipes, when the
// document holds several), then the content from its line `scroll` on.
// `scroll` is brought back within the content when it is past its end, and set to 0 when all of
// it fits.
std::vector<std::string> lines(const ShareImportModel::Phase& phase, Size size,
                               std::size_t& scroll);

} // namespace cuvo::share::SheetTextView
