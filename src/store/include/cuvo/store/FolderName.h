#pragma once

// The name of a recipe's folder, made from its title.

#include <cstddef>
#include <string>

namespace cuvo::store::FolderName {

// Leaves room for " (NNNN)" and a sync client's temporary suffixes within NAME_MAX (255 bytes).
inline constexpr std::size_t maxBytes = 200;

// A folder name for a recipe titled `title` that can only ever name one entry inside the recipe
// folder: "/" and "\" and control characters (C0, DEL, C1, U+2028 and U+2029) become blanks, as
// do other white space; format characters (direction overrides, zero-width spaces, the soft
// hyphen) are removed, so the name shows what it is; of the characters that Windows and sync
// clients refuse, ":" and "|" become " - ", '"' becomes "'", and "*", "?", "<", ">" become
// blanks; runs of blanks collapse; leading dots and blanks and trailing dots and blanks go; a
// Windows device name before the first dot ("CON", "lpt1.txt") gets "_" after it. The text is in
// Normalization Form C (invalid UTF-8 repaired) and cut to at most `maxBytes` bytes between two
// user-perceived characters (between code points when one character alone is longer). An empty
// result is "Recipe". So "." and ".." and hidden names never come out.
std::string forTitle(const std::string& title);

} // namespace cuvo::store::FolderName
