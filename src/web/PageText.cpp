#include "PageText.h"

#include "cuvo/platform/Text.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <span>

namespace cuvo::web::PageText {

namespace {

using platform::HtmlDocument::Node;

// Not recipe text: code, page furniture, controls and what the reader never sees.
constexpr std::string_view skippedElements[] = {
    "head",   "script", "style",  "nav",   "header", "footer", "aside",    "form",
    "button", "select", "option", "svg",   "iframe", "object", "noscript", "template",
    "dialog", "canvas", "video",  "audio", "map",    "title",  "textarea", "figcaption",
};

// What is no text in HTML written inside other data.
constexpr std::string_view fragmentSkippedElements[] = {"script", "style", "noscript", "template"};

// Elements that stand on lines of their own.
constexpr std::string_view blockElements[] = {
    "address", "article", "blockquote", "body",     "caption",    "center",    "dd",      "details",
    "div",     "dl",      "dt",         "fieldset", "figcaption", "figure",    "h1",      "h2",
    "h3",      "h4",      "h5",         "h6",       "hr",         "html",      "legend",  "li",
    "main",    "menu",    "ol",         "p",        "pre",        "section",   "summary", "table",
    "tbody",   "tfoot",   "thead",      "tr",       "ul",         "#document",
};

// Heights of heading lines over body text, h1 first; a line all in bold is a small heading.
constexpr double headingHeights[] = {2.0, 1.7, 1.45, 1.25, 1.15, 1.1};
constexpr double boldLineHeight = 1.05;

// Class or id words (lower-cased, any part of a word) that mark what is not recipe text.
constexpr std::string_view clutterMarks[] = {
    "comment", "sidebar",    "screen-reader", "sr-only", "visually-hidden", "share",
    "social",  "newsletter", "breadcrumb",    "related", "widget",
};

// Class words that state what a page or post is, not what an element holds ("has-sidebar",
// "comments-open" on the body, "category-cookies" on a post about cookies).
constexpr std::string_view stateWordPrefixes[] = {"has-", "with-",     "no-", "not-",
                                                  "is-",  "category-", "tag-"};

// How many elements of a box marked as clutter are looked through for the page's content.
constexpr std::size_t contentSearchBound = 10'000;

// Elements that can hold a whole recipe.
constexpr std::string_view containerElements[] = {"div",  "section", "article",
                                                  "main", "aside",   "table"};

// Class or id words that mark a recipe card: "recipe" with one of these in the same word.
constexpr std::string_view recipeCardMarks[] = {"card", "container", "wrap", "box", "print"};
// Class words that are a recipe card by themselves.
constexpr std::string_view recipeCardWords[] = {"recipe", "h-recipe", "hrecipe"};

// Elements that hold the whole page, or its whole content.
constexpr std::string_view pageElements[] = {"html", "body", "main", "article", "#document"};

// A page has few recipe cards; more candidates are only repeats.
constexpr std::size_t maximumRecipeCards = 3;

bool isOneOf(std::string_view name, std::span<const std::string_view> names) {
    return std::ranges::find(names, name) != names.end();
}

std::vector<std::string> words(const Node& element) {
    std::vector<std::string> result;
    for (const char* key : {"class", "id"})
        if (const std::string* value = element.attribute(key))
            std::ranges::move(
                platform::HtmlDocument::tokens(platform::Text::asciiLowercased(*value)),
                std::back_inserter(result));
    return result;
}

bool isHidden(const Node& element) {
    if (element.hasAttribute("hidden"))
        return true;
    if (const std::string* hidden = element.attribute("aria-hidden"); hidden && *hidden == "true")
        return true;
    if (const std::string* style = element.attribute("style")) {
        std::string compact;
        for (char c : platform::Text::asciiLowercased(*style))
            if (c != ' ')
                compact += c;
        if (compact.find("display:none") != std::string::npos)
            return true;
    }
    return false;
}

// `classWords` are the element's words().
bool isRecipeCard(const Node& element, const std::vector<std::string>& classWords) {
    if (!isOneOf(element.name, containerElements))
        return false;
    return std::ranges::any_of(classWords, [](const std::string& word) {
        if (isOneOf(word, recipeCardWords))
            return true;
        return word.find("recipe") != std::string::npos &&
               std::ranges::any_of(recipeCardMarks, [&](std::string_view mark) {
                   return word.find(mark) != std::string::npos;
               });
    });
}

// A class word such as "comments", "comment-list" or "post-comments" carries the mark.
bool carriesMark(std::string_view word, std::string_view mark) {
    if (std::ranges::any_of(stateWordPrefixes,
                            [&](std::string_view prefix) { return word.starts_with(prefix); }))
        return false;
    // A layout of the content beside a sidebar ("content-sidebar-wrap") holds the content too.
    if (mark == "sidebar" && word.find("content") != std::string_view::npos)
        return false;
    return word.find(mark) != std::string_view::npos;
}

// Whether the page's main heading or a recipe card lies within `element`: themes name the box
// of a page's content after the layout it sits in ("widget-area-2"), and that is not clutter.
bool holdsContent(const Node& element, std::size_t& budget) {
    for (const auto& child : element.children) {
        if (child.isText())
            continue;
        if (budget == 0)
            return false;
        --budget;
        if (child.name == "h1" || isRecipeCard(child, words(child)) || holdsContent(child, budget))
            return true;
    }
    return false;
}

// `classWords` are the element's words(), read once for both tests that look at them.
bool isSkipped(const Node& element, const std::vector<std::string>& classWords) {
    if (isOneOf(element.name, skippedElements) || isHidden(element))
        return true;
    if (const std::string* role = element.attribute("role");
        role && (*role == "navigation" || *role == "banner" || *role == "contentinfo" ||
                 *role == "complementary"))
        return true;
    // The page's outer elements carry the state of the whole page in their classes.
    if (isOneOf(element.name, pageElements) || isRecipeCard(element, classWords))
        return false;
    const bool marked = std::ranges::any_of(classWords, [](const std::string& word) {
        return std::ranges::any_of(clutterMarks,
                                   [&](std::string_view mark) { return carriesMark(word, mark); });
    });
    std::size_t budget = contentSearchBound;
    return marked && !holdsContent(element, budget);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr std::string_view noBreakSpace = "\u00A0";

// Line breaks in text: LF, VT, FF, CR, and NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR; the length
// of the one at `at`, 0 when there is none.
std::size_t lineBreakLength(std::string_view text, std::size_t at) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x0A && byte <= 0x0D)
        return 1;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\u0085"))
        return 2;
    if (rest.starts_with("\u2028") || rest.starts_with("\u2029"))
        return 3;
    return 0;
}

// How a walk reads text: a page's, where line breaks in text are blanks, or that of HTML inside
// other data, where they end lines.
enum class Reading { page, fragment };

// Collects the lines of one walk over the tree.
class LineWriter {
public:
    explicit LineWriter(Reading reading = Reading::page) : reading(reading) {}

    void walk(const Node& node) {
        if (result.size() >= maximumLines)
            return;
        if (node.isText()) {
            // Data that hold HTML often encode their references twice ("&amp;#8217;").
            if (reading == Reading::fragment)
                appendLines(node.text.find('&') == std::string::npos
                                ? node.text
                                : platform::HtmlDocument::decodeReferences(node.text));
            else
                append(node.text);
            return;
        }
        if (reading == Reading::fragment ? isOneOf(node.name, fragmentSkippedElements)
                                         : isSkipped(node, words(node)))
            return;
        if (leaveOut && &node != root && (*leaveOut)(node))
            return;
        if (node.name == "br") {
            endLine();
            return;
        }
        if (node.name == "td" || node.name == "th") {
            current += ' ';
            walkChildren(node);
            current += ' ';
            return;
        }
        const bool isBold = node.name == "b" || node.name == "strong";
        const bool isBlock = isOneOf(node.name, blockElements);
        if (isBlock)
            endLine();
        const double outerHeight = height;
        if (node.name.size() == 2 && node.name[0] == 'h' && node.name[1] >= '1' &&
            node.name[1] <= '6')
            height = headingHeights[node.name[1] - '1'];
        if (isBold)
            ++boldDepth;
        walkChildren(node);
        if (isBold)
            --boldDepth;
        if (isBlock)
            endLine();
        height = outerHeight;
    }

    void endLine() {
        std::string line;
        bool blank = true;
        for (std::size_t i = 0; i < current.size(); ++i) {
            const char c = current[i];
            // Recipe text wants no no-break spaces: "200&nbsp;g" is "200 g".
            const bool noBreak =
                c == noBreakSpace[0] && i + 1 < current.size() && current[i + 1] == noBreakSpace[1];
            if (isBlank(c) || noBreak) {
                blank = true;
                if (noBreak)
                    i += noBreakSpace.size() - 1;
                continue;
            }
            if (blank && !line.empty())
                line += ' ';
            blank = false;
            line += c;
        }
        // No-break spaces and the other blanks of Unicode.
        line = platform::Text::trimmed(line);
        if (!line.empty() && result.size() < maximumLines) {
            double lineHeight = height;
            if (lineHeight == 1.0 && hasBoldText && !hasPlainText)
                lineHeight = boldLineHeight;
            result.push_back({std::move(line), true, lineHeight});
        }
        current.clear();
        hasBoldText = hasPlainText = false;
    }

    // Text whose line breaks end lines.
    void appendLines(std::string_view text) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (const std::size_t length = lineBreakLength(text, i)) {
                append(text.substr(start, i - start));
                endLine();
                i += length - 1;
                start = i + 1;
            }
        }
        append(text.substr(start));
    }

    std::vector<document::TextLine> result;
    // Elements under `root` that `leaveOut` names are not read.
    const Node* root = nullptr;
    const std::function<bool(const Node&)>* leaveOut = nullptr;

private:
    void walkChildren(const Node& node) {
        for (const auto& child : node.children)
            walk(child);
    }

    void append(std::string_view text) {
        if (std::ranges::all_of(text, isBlank)) {
            current += ' ';
            return;
        }
        current += text;
        (boldDepth > 0 ? hasBoldText : hasPlainText) = true;
    }

    Reading reading;
    std::string current;
    double height = 1.0;
    int boldDepth = 0;
    bool hasBoldText = false;
    bool hasPlainText = false;
};

void findRoots(const Node& node, std::vector<const Node*>& cards, const Node*& main,
               const Node*& article) {
    if (node.isText())
        return;
    const std::vector<std::string> classWords = words(node);
    if (isSkipped(node, classWords))
        return;
    if (cards.size() < maximumRecipeCards && isRecipeCard(node, classWords)) {
        cards.push_back(&node);
        return; // a card inside a card is the same recipe
    }
    const std::string* role = node.attribute("role");
    if (!main && (node.name == "main" || (role && *role == "main")))
        main = &node;
    if (!article && node.name == "article")
        article = &node;
    for (const auto& child : node.children)
        findRoots(child, cards, main, article);
}

std::string joined(const std::vector<document::TextLine>& lines) {
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty())
            text += '\n';
        text += line.text;
    }
    return text;
}

} // namespace

bool isRead(const Node& element) {
    return !element.isText() && !isSkipped(element, words(element));
}

bool holdsThePage(const Node& element) {
    return isOneOf(element.name, pageElements);
}

bool isRecipeCard(const Node& element) {
    return isRecipeCard(element, words(element));
}

std::vector<std::string> classWords(const Node& element) {
    return words(element);
}

std::vector<document::TextLine> lines(const Node& element) {
    LineWriter writer;
    writer.walk(element);
    writer.endLine();
    return std::move(writer.result);
}

std::vector<document::TextLine> lines(const Node& element,
                                      const std::function<bool(const Node&)>& leaveOut) {
    LineWriter writer;
    writer.root = &element;
    writer.leaveOut = &leaveOut;
    writer.walk(element);
    writer.endLine();
    return std::move(writer.result);
}

std::string text(const Node& element) {
    return joined(lines(element));
}

std::string oneLine(const Node& element) {
    std::string line = text(element);
    std::ranges::replace(line, '\n', ' ');
    return line;
}

std::string fragmentText(std::string_view html) {
    LineWriter writer(Reading::fragment);
    // Most texts hold no markup and no reference: they need no parser.
    if (html.find_first_of("<&") == std::string_view::npos) {
        writer.appendLines(html);
    } else {
        writer.walk(platform::HtmlDocument::parseFragment(html));
    }
    writer.endLine();
    return joined(writer.result);
}

std::vector<const Node*> readingRoots(const Node& document) {
    std::vector<const Node*> roots;
    const Node* main = nullptr;
    const Node* article = nullptr;
    findRoots(document, roots, main, article);
    for (const Node* root : {main, article})
        if (root)
            roots.push_back(root);
    roots.push_back(&document);
    return roots;
}

} // namespace cuvo::web::PageText
