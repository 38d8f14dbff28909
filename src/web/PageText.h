#pragma once

// The visible text of a page as text lines, the way a reader sees it rendered: block elements and
// breaks end lines, headings are taller by their level, list items and table rows are lines.
// Scripts, navigation, page headers and footers, sidebars, forms and comment sections are not
// read.

#include "cuvo/document/TextLine.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/HtmlDocument.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cuvo::web::PageText {

// No more lines than this are read from one element: a long recipe post with its comments has a
// few thousand, and the rule-based reader looks closely at each.
inline constexpr std::size_t maximumLines = 20'000;

// The visible lines of `element` and everything in it, the first `maximumLines` of them. Every line
// starts a block: a page's lines are the breaks its author made, never wrapped by layout.
std::vector<document::TextLine> lines(const platform::HtmlDocument::Node& element);

// The same, leaving out the elements inside `element` that `leaveOut` names, and what they hold.
std::vector<document::TextLine>
lines(const platform::HtmlDocument::Node& element,
      const std::function<bool(const platform::HtmlDocument::Node&)>& leaveOut);

// Whether a reader sees `element` as page content: not code, page furniture, a control, a comment
// section or hidden.
bool isRead(const platform::HtmlDocument::Node& element);

// Whether `element` holds the whole page or its whole content (html, body, main, article): its
// classes say what the page is, not what the element holds.
bool holdsThePage(const platform::HtmlDocument::Node& element);

// Whether `element` is a recipe card: an element that can hold a whole recipe, marked so in its
// class or id ("recipe-card", "wprm-recipe-container", "h-recipe").
bool isRecipeCard(const platform::HtmlDocument::Node& element);

// The lower-cased words of the element's class and id.
std::vector<std::string> classWords(const platform::HtmlDocument::Node& element);

// The visible lines of `element` joined by line feeds.
std::string text(const platform::HtmlDocument::Node& element);

// The visible lines of `element` joined by spaces: a name, a heading, a note.
std::string oneLine(const platform::HtmlDocument::Node& element);

// The text of HTML written inside other data (a JSON-LD text, a title): its lines as a reader
// sees them, joined by line feeds, where the line breaks of its text end lines too, as authors
// of such data mean them. No-break spaces are spaces, runs of blanks one space, lines trimmed.
std::string fragmentText(std::string_view html);

// Where a recipe is likely written, most likely first: recipe cards, then the page's main content
// or article, then the whole document.
std::vector<const platform::HtmlDocument::Node*>
readingRoots(const platform::HtmlDocument::Node& document);

} // namespace cuvo::web::PageText
