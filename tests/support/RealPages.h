#pragma once

// Real pages that nobody here wrote, for measuring how the importer reads a page's text:
//
// - recipe pages as sites serve them, whose own JSON-LD or microdata recipe is the answer: the
//   page with that data taken out is what the importer reads, so everything it finds comes from
//   the page's text;
// - pages that hold no recipe (documentation, articles), where any ingredient or step is wrong.
//
// The corpora live outside the repository (scripts/fetch-page-corpora.sh makes them); a small
// sample, already stripped, is in tests/fixtures/real-pages.

#include "support/PageCorpus.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// What a page's own recipe data says, as a reader would write it down: texts with their tags
// removed, character references decoded, blanks (no-break spaces too) collapsed to one space and
// trimmed; empty entries left out.
struct RecipeKey {
    std::string title;                    // "name"
    std::vector<std::string> ingredients; // "recipeIngredient" (else the older "ingredients")
    // "recipeInstructions" flattened: each HowToStep's text (or name) is one step; sections and
    // item lists give their steps in order; a plain text gives one step per line or paragraph.
    std::vector<std::string> steps;
};

// The recipe of the page's first JSON-LD block that holds one, else its first microdata recipe;
// nothing when neither has a title, an ingredient and a step.
std::optional<RecipeKey> recipeKey(std::string_view html);

// The page without its recipe data: every JSON-LD script element removed, and every microdata
// attribute (itemscope, itemtype, itemprop, itemref, itemid) taken out of its tag. Everything
// else stays byte for byte.
std::string withoutRecipeData(std::string_view html);

struct RealPage {
    std::string source; // the folder the page came from: the project or package
    std::string name;   // its path in that folder
    std::string html;   // for a recipe page, stripped of its recipe data
    RecipeKey key;      // for a recipe page; empty for the others
};

// The page as the scorer of the existing corpus takes it.
CorpusPage corpusPage(const RealPage& page);

struct RealPageCorpora {
    std::filesystem::path folder;
    std::vector<RealPage> recipePages;
    std::vector<RealPage> otherPages;
    // Recipe pages ("source/name") whose data gives no complete key (no recipe, or one without
    // ingredients or steps): not scored.
    std::vector<std::string> recipePagesWithoutKey;
};

// Where the corpora are: $CUVO_PAGE_CORPORA, else ${XDG_CACHE_HOME:-~/.cache}/cuvo/corpora.
std::filesystem::path realPageCorporaFolder();

// Every page under FOLDER/recipe-pages/SOURCE and FOLDER/other-pages/SOURCE (HTML files at any
// depth), in path order; empty lists when the folders are absent.
RealPageCorpora loadRealPageCorpora(const std::filesystem::path& folder);

// The committed sample in tests/fixtures/real-pages: stripped recipe pages (NAME.html beside
// NAME.json with "title", "ingredients" and "steps") and pages without a recipe (no JSON file).
RealPageCorpora realPageSample();

} // namespace testing_support
