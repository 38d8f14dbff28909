#pragma once

// The lines of a text file (plain text or Markdown, in UTF-8) as the document reader gives a
// page's lines, so that the recipe parser reads them as it reads a page. Every line is a line of
// its own on the page: each starts a block. Markdown's marks are read as a page would show them:
// a heading ("# Pancakes", or a line underlined with "===" or "---") loses its marks and is set
// taller, a first-level heading tallest; list bullets ("-", "*", "+") and quote marks go;
// numbered items keep their number, which is how the parser knows a step; bold marks go; rules
// and code fences are dropped, and so are blank lines, but the line after them comes after a
// paragraph break: a blank line is where the author ended a paragraph.

#include "cuvo/document/TextLine.h"

#include <string_view>
#include <vector>

namespace cuvo::document::PlainTextLines {

// `text` is UTF-8; a byte order mark at its start is skipped. Never fails.
std::vector<TextLine> lines(std::string_view text);

} // namespace cuvo::document::PlainTextLines
