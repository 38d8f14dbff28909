#pragma once

// Where one recipe of a document ends and the next begins: a cookbook's or a magazine's pages,
// a text file of collected recipes. A new recipe begins at its title when an ingredients heading
// (or a block of amount lines) comes after the method of the recipe before, with a title between
// them: the tallest line there, else one at the top of its page or column, else one written as a
// heading (every longer word capitalised), else one set apart as a paragraph; never a line set
// smaller than the title of the recipe before, or no taller than its section headings where
// those stand out, which names a part of that recipe ("Filling"). Two columns that
// each hold a recipe of their own are read one after the other. A part that the rule-based
// parser reads without ingredients or without steps is no recipe of its own and stays with the
// one before, so that sub-recipes ("For the sauce") and a method that goes on over the page
// never split a recipe.

#include "cuvo/document/TextLine.h"

#include <vector>

namespace cuvo::structuring::RecipeBoundaries {

// The lines of each recipe of `lines` (a document's, in reading order), in document order: one
// part holding every line when the document holds one recipe or none. Never fails.
std::vector<std::vector<document::TextLine>> recipes(const std::vector<document::TextLine>& lines);

} // namespace cuvo::structuring::RecipeBoundaries
