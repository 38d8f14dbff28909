#pragma once

// The rule-based recipe parser: the text lines of a document, in reading order, become a recipe
// draft by rules alone. Clutter is dropped, yield and times are read, section headings are
// followed, broken ingredient lines are joined, misread amounts are repaired, the method is split
// into steps and paragraphs, and title, byline and summary come from the text before the first
// section. Without any heading, lines are sorted by their shape.

#include "cuvo/document/TextLine.h"
#include "cuvo/model/RecipeDraft.h"

#include <string>
#include <vector>

namespace cuvo::structuring {

namespace RecipeTextParser {

// Never fails; no lines give an empty draft.
model::RecipeDraft parse(const std::vector<document::TextLine>& lines);

// The same reading of lines that never continue one another, such as a web page's: its lines
// are the breaks that its author made, never wrapped by layout, so each is a paragraph (a method
// line, an ingredient) of its own, whatever its first letter or last word.
model::RecipeDraft parseStandaloneLines(const std::vector<document::TextLine>& lines);

// The lines grouped into paragraphs by the paragraph-start rule (where lines mark paragraph
// breaks, only a line after one starts a paragraph); each line's text is trimmed, blank lines
// are skipped and never end a paragraph.
std::vector<std::string> paragraphs(const std::vector<document::TextLine>& lines);

} // namespace RecipeTextParser

} // namespace cuvo::structuring
