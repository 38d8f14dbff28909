#pragma once

#include <string>

namespace cuvo::document {

// One line of a document's text in reading order, with the layout signals the parsers use.
struct TextLine {
    std::string text;
    bool startsBlock = false;
    double relativeHeight = 1.0; // line height over the page's typical line height
    // The author ended a paragraph before this line: a blank line of a text file, or on a page a
    // gap clearly wider than its line spacing.
    bool afterParagraphBreak = false;
    // The amount the line starts with was read from a picture with doubt.
    bool uncertainAmount = false;
    // Where the line stands: the page of the document, from 0, and on a page set in two columns
    // the column, 0 left and 1 right; -1 for a line across both columns or on a page of one.
    // Several recipes on a page side by side are told apart by it.
    int page = 0;
    int column = -1;

    friend bool operator==(const TextLine&, const TextLine&) = default;
};

} // namespace cuvo::document
