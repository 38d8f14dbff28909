#pragma once

// The pages without recipe data in tests/fixtures/pages-without-data: each page's HTML beside a
// JSON file with the ingredient lines and the steps that a reader of the page would write down.
// Tests and benchmarks score the importer against them.

#include "cuvo/model/RecipeDraft.h"

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

struct CorpusPage {
    std::string name; // the file name without its extension
    std::string html;
    std::vector<std::string> ingredients;
    std::vector<std::string> steps; // each step's text, its paragraphs joined by a space
};

// Every page of the corpus, in file-name order.
std::vector<CorpusPage> pagesWithoutData();

// How many of the expected entries a reader gave exactly (each given entry counts once), and how
// many it gave that were not expected. An amount written with a vulgar fraction is the same as one
// written with a slash ("1 ½" and "1 1/2"), and blanks just inside parentheses do not count.
struct CorpusScore {
    std::size_t matchedIngredients = 0;
    std::size_t expectedIngredients = 0;
    std::size_t matchedSteps = 0;
    std::size_t expectedSteps = 0;
    std::size_t extraIngredients = 0;
    std::size_t extraSteps = 0;

    CorpusScore& operator+=(const CorpusScore& other);
    double ingredientShare() const;
    double stepShare() const;
};

// Each step's text as the corpus writes it: its paragraphs joined by a space.
std::vector<std::string> stepTexts(const cuvo::model::RecipeDraft& draft);

CorpusScore score(const CorpusPage& page, const std::vector<std::string>& ingredients,
                  const std::vector<std::string>& steps);

} // namespace testing_support
