#pragma once

// The recipe that a page shows in its markup and text, for pages whose structured data say
// nothing of it. It is read only on evidence, so that a page without a recipe (documentation, an
// article, a forum thread) gives nothing:
// - the page's recipe card names its parts in its class names ("wprm-recipe-ingredient",
//   "ingredients", "instructions"): the items of those blocks are the ingredients and the steps;
// - or an ingredients heading ("Ingredients", "Zutaten") is followed by lines of which at least a
//   third begin with an amount, and then by a method heading and its lines. Two such lines at
//   least, unless they stand in a recipe card or the page's data say it holds a recipe.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/HtmlDocument.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cuvo::web::PageRecipe {

// More than any recipe holds: a page that gives more is read up to here.
inline constexpr std::size_t maximumIngredients = 150;
inline constexpr std::size_t maximumSteps = 100;

struct Found {
    std::vector<std::string> ingredients;
    std::vector<model::RecipeStep> steps;
    // Where the recipe was read (its card, else the page's main content, else the document):
    // the yield, the times and the summary around it are read from there. Null when nothing was
    // found.
    const platform::HtmlDocument::Node* holder = nullptr;
    // The recipe's name as its card shows it, and the page's main heading (its first h1); empty
    // when there is none.
    std::string cardTitle;
    std::string mainHeading;

    bool isEmpty() const { return ingredients.empty() && steps.empty(); }
};

// `dataNameARecipe`: the page's structured data hold a recipe, which is evidence enough that the
// page shows one, so that a single ingredient under its heading counts.
Found in(const platform::HtmlDocument::Node& document, bool dataNameARecipe = false);

} // namespace cuvo::web::PageRecipe
