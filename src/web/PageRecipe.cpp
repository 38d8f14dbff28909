#include "PageRecipe.h"

#include "PageText.h"
#include "cuvo/platform/Text.h"
#include "cuvo/structuring/RecipeSections.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <span>
#include <string_view>
#include <utility>

namespace cuvo::web::PageRecipe {

namespace {

using platform::HtmlDocument::Node;
using structuring::RecipeSections::Section;

// Parts of class or id words that mark a recipe card's ingredients and its method, in the
// languages of the pages users share ("ingredi" holds "ingrédients", "ingredientes" and the rest).
constexpr std::string_view ingredientMarks[] = {"ingredient", "ingredi", "zutat"};
constexpr std::string_view methodMarks[] = {
    "instruction", "direction", "method",   "preparation", "step",     "procedure", "zubereitung",
    "anleitung",   "bereiding", "preparac", "elaborac",    "procedim", "preparaz",  "preparo",
};
// Words of the parts of those blocks that are not their lines (headings, labels, controls,
// pictures), and of blocks that only point at them.
constexpr std::string_view partMarks[] = {
    "header", "heading", "title",  "name",   "amount", "unit",    "note",    "image",
    "img",    "photo",   "media",  "video",  "link",   "clip",    "check",   "count",
    "button", "btn",     "toggle", "jump",   "scale",  "serving", "label",   "nutri",
    "tab",    "toc",     "nav",    "menu",   "icon",   "modal",   "tooltip", "summary",
    "tag",    "filter",  "search", "rating", "time",   "yield",
};

// A page has few recipe blocks; more candidates are only repeats or noise.
constexpr std::size_t maximumBlocks = 64;

// A line this long is prose, not an ingredient.
constexpr std::size_t longestIngredient = 250;

// How far after the ingredients a method heading is looked for, in lines.
constexpr std::size_t methodHeadingReach = 40;

enum class Part { ingredients, method };

bool contains(std::string_view word, std::span<const std::string_view> marks) {
    return std::ranges::any_of(
        marks, [&](std::string_view mark) { return word.find(mark) != std::string_view::npos; });
}

bool isBlockOf(const Node& element, Part part) {
    if (PageText::holdsThePage(element))
        return false;
    const std::span<const std::string_view> marks =
        part == Part::ingredients ? std::span<const std::string_view>(ingredientMarks)
                                  : std::span<const std::string_view>(methodMarks);
    const std::vector<std::string> words = PageText::classWords(element);
    return std::ranges::any_of(words, [&](const std::string& word) {
        return contains(word, marks) && !contains(word, partMarks);
    });
}

// The outermost blocks of `part` under `node`, in document order.
void findBlocks(const Node& node, Part part, std::vector<const Node*>& blocks) {
    if (blocks.size() >= maximumBlocks || !PageText::isRead(node))
        return;
    if (isBlockOf(node, part)) {
        blocks.push_back(&node);
        return;
    }
    // What a step uses, listed in it, repeats the ingredients.
    if (part == Part::ingredients && isBlockOf(node, Part::method) && !blocks.empty())
        return;
    for (const auto& child : node.children)
        if (!child.isText())
            findBlocks(child, part, blocks);
}

// The innermost list items under `node`: a list item that holds a list is not an item itself.
bool findItems(const Node& node, std::vector<const Node*>& items) {
    if (!PageText::isRead(node))
        return false;
    bool found = false;
    for (const auto& child : node.children)
        if (!child.isText())
            found = findItems(child, items) || found;
    if (!found && node.name == "li") {
        items.push_back(&node);
        return true;
    }
    return found;
}

bool isHeadingText(const std::string& text) {
    return structuring::RecipeSections::named(text).has_value();
}

// The lines of a block: its list items, else its lines of text that are not headings. A block
// that is a list item is one line.
const Node* noteIn(const Node& element) {
    for (const auto& child : element.children) {
        if (child.isText())
            continue;
        for (const std::string& word : PageText::classWords(child))
            if (word.find("note") != std::string::npos)
                return &child;
        if (const Node* note = noteIn(child))
            return note;
    }
    return nullptr;
}

// An ingredient's note, set apart in its own element ("Garlic" and then a faded "minced"),
// stands in parentheses after it, as recipe cards write it in their own recipe data.
std::string withNoteInParentheses(const Node& item, std::string line) {
    const Node* element = noteIn(item);
    if (!element)
        return line;
    const std::string note = PageText::oneLine(*element);
    if (note.empty() || note.starts_with('(') || !line.ends_with(note) ||
        line.size() == note.size())
        return line;
    line.resize(line.size() - note.size());
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line + " (" + note + ")";
}

std::vector<std::vector<std::string>> blockLines(const Node& block, Part part) {
    std::vector<const Node*> items;
    if (block.name == "li")
        items.push_back(&block);
    else
        findItems(block, items);
    std::vector<std::vector<std::string>> result;
    if (!items.empty()) {
        for (const Node* item : items) {
            std::vector<std::string> paragraphs;
            // A step's list of what it uses is no part of its text.
            const auto leaveOut = [part](const Node& element) {
                return part == Part::method && isBlockOf(element, Part::ingredients);
            };
            for (auto& line : PageText::lines(*item, leaveOut))
                paragraphs.push_back(std::move(line.text));
            if (part == Part::ingredients && paragraphs.size() == 1)
                paragraphs[0] = withNoteInParentheses(*item, std::move(paragraphs[0]));
            if (!paragraphs.empty() && !(paragraphs.size() == 1 && isHeadingText(paragraphs[0])))
                result.push_back(std::move(paragraphs));
        }
        return result;
    }
    // An amount set apart from its ingredient ("1" above "lb. ground chicken") begins its line.
    std::string amount;
    for (auto& line : PageText::lines(block)) {
        if (line.relativeHeight > 1.0 || isHeadingText(line.text))
            continue;
        if (!platform::Text::containsLetter(line.text) &&
            structuring::RecipeSections::startsWithAmount(line.text)) {
            amount += (amount.empty() ? "" : " ") + line.text;
            continue;
        }
        result.push_back({(amount.empty() ? "" : std::exchange(amount, {}) + " ") + line.text});
    }
    return result;
}

// The lines of every block of `part`; a block that repeats lines already read (a print view, a
// second copy for small screens) adds none.
std::vector<std::vector<std::string>> linesOfBlocks(const Node& root, Part part) {
    std::vector<const Node*> blocks;
    findBlocks(root, part, blocks);
    std::vector<std::vector<std::string>> result;
    std::set<std::vector<std::string>> seen;
    for (const Node* block : blocks) {
        auto lines = blockLines(*block, part);
        if (std::ranges::all_of(lines, [&](const auto& line) { return seen.contains(line); }))
            continue;
        seen.insert(lines.begin(), lines.end());
        std::ranges::move(lines, std::back_inserter(result));
    }
    return result;
}

// Words that pages set before a step's number ("Step 1", "Étape 2").
constexpr std::string_view stepWords[] = {"step",
                                          "\u00E9tape",
                                          "etape",
                                          "schritt",
                                          "paso",
                                          "passo",
                                          "stap",
                                          "steg",
                                          "trin",
                                          "krok",
                                          "\u03B2\u03AE\u03BC\u03B1"};

// The length of the step number that `text` begins with ("1", "1.", "Step 1:", "Step 1" glued
// to the text after it), given that the step is the `number`th; 0 when it begins with none.
std::size_t stepNumberLength(std::string_view text, std::size_t number) {
    const std::string lower = platform::Text::lowercased(text.substr(0, 24));
    std::size_t at = 0;
    for (const auto word : stepWords)
        if (std::string_view(lower).starts_with(word)) {
            at = word.size();
            break;
        }
    const bool labelled = at > 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    const std::string digits = std::to_string(number);
    if (text.substr(at, digits.size()) != digits)
        return 0;
    at += digits.size();
    if (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        return 0; // "10 minutes", not step 1
    if (at < text.size() && (text[at] == '.' || text[at] == ':' || text[at] == ')'))
        ++at;
    const std::size_t numberEnd = at;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at == text.size())
        return at;
    // A bare number must stand apart from a sentence that begins with a capital; a labelled one
    // may be glued to it ("Step 1Preheat").
    const bool capital = std::isupper(static_cast<unsigned char>(text[at])) || (text[at] & 0x80);
    if (!capital || (!labelled && at == numberEnd))
        return 0;
    return at;
}

// The step's paragraphs without the number that the page shows before it ("1", "Step 1",
// "2. Sift…"): the draft numbers its steps itself. True when there was one.
bool dropStepNumber(std::vector<std::string>& paragraphs, std::size_t number) {
    bool dropped = false;
    while (!paragraphs.empty()) {
        std::string& first = paragraphs.front();
        const std::size_t length = stepNumberLength(first, number);
        if (length == 0)
            break;
        if (length < first.size()) {
            first.erase(0, length);
            return true;
        }
        if (paragraphs.size() == 1)
            break; // a number alone is left as it is
        paragraphs.erase(paragraphs.begin());
        dropped = true;
    }
    return dropped;
}

// The steps without their numbers, counted over the steps that show one (a tip before the first
// step has none).
void dropStepNumbers(std::vector<model::RecipeStep>& steps) {
    std::size_t next = 1;
    for (auto& step : steps)
        if (!step.paragraphs.empty() && dropStepNumber(step.paragraphs, next))
            ++next;
}

std::string joined(const std::vector<std::string>& paragraphs) {
    std::string text;
    for (const auto& paragraph : paragraphs)
        text += (text.empty() ? "" : " ") + paragraph;
    return text;
}

bool isSectionHeading(const document::TextLine& line, Section section) {
    return structuring::RecipeSections::named(line.text) == section;
}

// A line that starts another part of the page after a section headed at `height`: any heading
// as tall, or a heading of another kind of section. `section`: the section the line names.
bool endsSection(const document::TextLine& line, std::optional<Section> section, double height) {
    return (height > 1.0 && line.relativeHeight >= height) || section.has_value();
}

// The method under the heading at `heading`: each line a step, sub-headings the titles of the
// steps after them.
std::vector<model::RecipeStep> methodAfter(const std::vector<document::TextLine>& lines,
                                           std::size_t heading) {
    std::vector<model::RecipeStep> steps;
    const double height = lines[heading].relativeHeight;
    std::optional<std::string> title;
    for (std::size_t i = heading + 1; i < lines.size() && steps.size() < maximumSteps; ++i) {
        const auto& line = lines[i];
        if (endsSection(line, structuring::RecipeSections::named(line.text), height))
            break;
        if (line.relativeHeight > 1.0) {
            title = line.text;
            while (!title->empty() && (title->back() == ':' || title->back() == ' '))
                title->pop_back();
            continue;
        }
        steps.push_back(model::RecipeStep{std::exchange(title, std::nullopt), {line.text}});
    }
    return steps;
}

// The first method heading at or after `from`, within reach.
std::optional<std::size_t> methodHeading(const std::vector<document::TextLine>& lines,
                                         std::size_t from, std::size_t reach) {
    for (std::size_t i = from; i < lines.size() && i < from + reach; ++i)
        if (isSectionHeading(lines[i], Section::method))
            return i;
    return std::nullopt;
}

// The recipe under an ingredients heading and a method heading in `lines`; empty without both,
// or when the ingredients do not read as such.
Found fromHeadings(const std::vector<document::TextLine>& lines, std::size_t fewestIngredients) {
    for (std::size_t heading = 0; heading < lines.size(); ++heading) {
        if (!isSectionHeading(lines[heading], Section::ingredients))
            continue;
        const double height = lines[heading].relativeHeight;
        std::vector<std::string> ingredients;
        std::size_t amounts = 0;
        std::size_t i = heading + 1;
        for (; i < lines.size() && ingredients.size() < maximumIngredients; ++i) {
            const auto& line = lines[i];
            const auto section = structuring::RecipeSections::named(line.text);
            if (section == Section::ingredients && line.relativeHeight < height)
                continue; // "Ingredients for the sauce" under "Ingredients"
            if (endsSection(line, section, height) || line.text.size() > longestIngredient)
                break;
            if (line.relativeHeight > 1.0)
                continue; // the name of a group of ingredients
            amounts += structuring::RecipeSections::startsWithAmount(line.text);
            ingredients.push_back(line.text);
        }
        if (ingredients.size() < fewestIngredients || amounts * 3 < ingredients.size())
            continue;
        const auto method = methodHeading(lines, i, methodHeadingReach);
        if (!method)
            continue;
        auto steps = methodAfter(lines, *method);
        if (steps.empty())
            continue;
        return {std::move(ingredients), std::move(steps), nullptr, {}, {}};
    }
    return {};
}

// The first element under `node` that `accepts`, in document order, among those a reader sees.
template <typename Accepts> const Node* firstElement(const Node& node, const Accepts& accepts) {
    for (const auto& child : node.children) {
        if (child.isText() || !PageText::isRead(child))
            continue;
        if (accepts(child))
            return &child;
        if (const Node* found = firstElement(child, accepts))
            return found;
    }
    return nullptr;
}

// Whether a class word names a recipe's name or title: "wprm-recipe-name", "tasty-recipes-title",
// "recipe-card__title", but not "wprm-recipe-ingredient-name" or "recipe-tips__title".
bool namesTheRecipe(std::string_view word) {
    for (const std::string_view suffix : {"-name", "-title", "__name", "__title", "_title"}) {
        if (!word.ends_with(suffix))
            continue;
        std::string_view stem = word.substr(0, word.size() - suffix.size());
        const std::size_t cut = stem.find_last_of("-_");
        const std::string_view last = cut == std::string_view::npos ? stem : stem.substr(cut + 1);
        return word.find("recipe") != std::string_view::npos &&
               (last == "recipe" || last == "recipes" || last == "card" || last == "header" ||
                last == "hero");
    }
    return false;
}

// A recipe card's name: its element named so.
std::string cardTitle(const Node& card) {
    const Node* named = firstElement(card, [](const Node& element) {
        const std::vector<std::string> words = PageText::classWords(element);
        return std::ranges::any_of(words,
                                   [](const std::string& word) { return namesTheRecipe(word); });
    });
    if (!named)
        return {};
    std::string text = PageText::oneLine(*named);
    return isHeadingText(text) ? std::string() : text;
}

// The page's first h1 that is no section heading.
std::string mainHeading(const Node& document) {
    std::string text;
    const Node* heading = firstElement(document, [&text](const Node& element) {
        if (element.name != "h1")
            return false;
        text = PageText::oneLine(element);
        return !text.empty() && !isHeadingText(text);
    });
    return heading ? text : std::string();
}

// The method under the first method heading in the lines of `root`.
std::vector<model::RecipeStep> methodUnderItsHeading(const Node& root) {
    const auto lines = PageText::lines(root);
    const auto heading = methodHeading(lines, 0, lines.size());
    return heading ? methodAfter(lines, *heading) : std::vector<model::RecipeStep>{};
}

Found recipeIn(const Node& document, bool dataNameARecipe) {
    const auto roots = PageText::readingRoots(document);
    // A recipe card that names its parts.
    auto ingredientLines = linesOfBlocks(document, Part::ingredients);
    if (!ingredientLines.empty()) {
        Found found;
        for (auto& line : ingredientLines) {
            if (found.ingredients.size() == maximumIngredients)
                break;
            found.ingredients.push_back(joined(line));
        }
        for (auto& paragraphs : linesOfBlocks(document, Part::method)) {
            if (found.steps.size() == maximumSteps)
                break;
            if (paragraphs.size() == 1 && (structuring::RecipeSections::isClutter(paragraphs[0]) ||
                                           !platform::Text::containsLetter(paragraphs[0])))
                continue;
            found.steps.push_back(model::RecipeStep{std::nullopt, std::move(paragraphs)});
        }
        found.holder = roots.front();
        if (found.steps.empty()) // the card does not name its method
            found.steps = methodUnderItsHeading(*found.holder);
        return found;
    }
    // Headings over lines that read as a recipe: a card first, then the main content.
    for (const Node* root : roots) {
        const bool isCard = root != &document && PageText::isRecipeCard(*root);
        Found found = fromHeadings(PageText::lines(*root), dataNameARecipe || isCard ? 1 : 2);
        if (!found.isEmpty()) {
            found.holder = root;
            return found;
        }
    }
    // The method alone, under its heading, where the page's data say that it holds a recipe.
    if (dataNameARecipe) {
        Found found;
        found.steps = methodUnderItsHeading(*roots.front());
        if (!found.steps.empty())
            found.holder = roots.front();
        return found;
    }
    return {};
}

} // namespace

Found in(const Node& document, bool dataNameARecipe) {
    Found found = recipeIn(document, dataNameARecipe);
    if (found.isEmpty())
        return found;
    dropStepNumbers(found.steps);
    if (found.holder != &document && PageText::isRecipeCard(*found.holder))
        found.cardTitle = cardTitle(*found.holder);
    found.mainHeading = mainHeading(document);
    return found;
}

} // namespace cuvo::web::PageRecipe
