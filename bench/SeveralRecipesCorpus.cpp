// Documents of several recipes made of real recipes that nobody here wrote: the recipe data of
// the real-page corpora (scripts/fetch-page-corpora.sh; the recipes pages that recipya and hangry
// saved as their test fixtures), three consecutive recipes to a document, each document laid out
// three ways:
//
// - text with headings: the title, "Ingredients" and its lines, "Method" and a paragraph a step;
// - text without headings: the title, the ingredient lines, the steps, set apart by blank lines;
// - a PDF printed by headless Chromium (CUVO_SEVERAL_RECIPES_PDF=N: the first N documents, as
//   PDFs of two recipes a page, each recipe's title set large), read back through the PDF engine.
//
// Printed before the timings, per layout (and for each recipe alone, with headings, as the
// parser reads one: what the cutting can reach): the documents read as exactly as many recipes
// as they hold; of the recipes, the titles right, the share of ingredient lines and steps that
// come out exactly right in their own recipe, and the lines that ended up in another recipe of
// the document. CUVO_SEVERAL_RECIPES_SHOW=1 prints each document read as another number of
// recipes, with the titles expected and found.

#include "cuvo/platform/Process.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"
#include "support/PageCorpus.h"
#include "support/RealPages.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace cuvo;
using testing_support::RecipeKey;

namespace {

constexpr std::size_t recipesPerDocument = 3;

struct Document {
    std::vector<RecipeKey> recipes;
    std::string data;
    platform::UTType type = platform::UTType::plainText;
};

structuring::DocumentRecipeImporter::Options withoutModel() {
    structuring::DocumentRecipeImporter::Options options;
    options.languageModel = nullptr;
    return options;
}

std::vector<model::RecipeDraft> recipesOf(const Document& document) {
    const document::DocumentFile file{document.data, document.type, "document"};
    try {
        return structuring::DocumentRecipeImporter::recipes(std::span(&file, 1), withoutModel())
            .drafts;
    } catch (const std::exception&) {
        return {};
    }
}

// The recipes as text, each under its title, with or without the headings of its sections.
std::string textOf(const std::vector<RecipeKey>& recipes, bool headings) {
    std::string text;
    for (const RecipeKey& recipe : recipes) {
        text += recipe.title + (headings ? "\n\nIngredients\n" : "\n\n");
        for (const std::string& line : recipe.ingredients)
            text += line + "\n";
        text += headings ? "\nMethod\n" : "\n";
        for (const std::string& step : recipe.steps)
            text += step + "\n\n";
    }
    return text;
}

std::string escaped(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c == '<')
            result += "&lt;";
        else if (c == '>')
            result += "&gt;";
        else if (c == '&')
            result += "&amp;";
        else
            result += c;
    }
    return result;
}

std::string html(const std::vector<RecipeKey>& recipes) {
    std::string page =
        "<!doctype html><html><head><meta charset=\"utf-8\"><style>@page { size: A4; margin: "
        "16mm 18mm; } body { font-family: 'DejaVu Sans', sans-serif; font-size: 10pt; "
        "line-height: 1.35; margin: 0; } h1 { font-size: 20pt; margin: 0 0 6pt; } h2 { "
        "font-size: 12pt; margin: 8pt 0 3pt; } ul { margin: 0; } p { margin: 0 0 4pt; } "
        "section { margin-bottom: 24pt; } section.page { break-before: page; }</style></head>"
        "<body>";
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        page += i == 2 ? "<section class=\"page\">" : "<section>";
        page += "<h1>" + escaped(recipes[i].title) + "</h1><h2>Ingredients</h2><ul>";
        for (const std::string& line : recipes[i].ingredients)
            page += "<li>" + escaped(line) + "</li>";
        page += "</ul><h2>Method</h2>";
        for (const std::string& step : recipes[i].steps)
            page += "<p>" + escaped(step) + "</p>";
        page += "</section>";
    }
    return page + "</body></html>";
}

// The page printed by headless Chromium; empty when it cannot be.
std::string printed(const std::string& page, const std::filesystem::path& folder) {
    const auto source = folder / "document.html";
    const auto output = folder / "document.pdf";
    std::ofstream(source) << page;
    std::filesystem::remove(output);
    try {
        platform::Process::Options options;
        options.arguments = {"chromium",
                             "--headless",
                             "--no-sandbox",
                             "--disable-gpu",
                             "--no-pdf-header-footer",
                             "--print-to-pdf=" + output.string(),
                             "file://" + source.string()};
        options.searchPath = true;
        platform::Process chromium(options);
        chromium.waitUntil(platform::Process::Clock::now() + std::chrono::seconds(60));
    } catch (const std::exception&) {
        return {};
    }
    std::ifstream in(output, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Tally {
    std::size_t documents = 0;
    std::size_t exactlyThree = 0;
    std::size_t recipes = 0;
    std::size_t titles = 0;
    testing_support::CorpusScore score;
    std::size_t foreignLines = 0; // lines of another recipe of the document
};

bool showEachMiss() {
    const char* show = std::getenv("CUVO_SEVERAL_RECIPES_SHOW");
    return show && *show && std::string(show) != "0";
}

void score(const Document& document, const std::vector<model::RecipeDraft>& drafts, Tally& tally) {
    ++tally.documents;
    if (showEachMiss() && drafts.size() != document.recipes.size()) {
        std::printf("expected:");
        for (const RecipeKey& key : document.recipes)
            std::printf(" [%s]", key.title.c_str());
        std::printf("\n   found:");
        for (const model::RecipeDraft& draft : drafts)
            std::printf(" [%s]", draft.title.c_str());
        std::printf("\n");
    }
    tally.recipes += document.recipes.size();
    if (drafts.size() == document.recipes.size())
        ++tally.exactlyThree;
    for (std::size_t i = 0; i < document.recipes.size(); ++i) {
        const RecipeKey& key = document.recipes[i];
        const testing_support::CorpusPage expected{key.title, "", key.ingredients, key.steps};
        if (i >= drafts.size() || drafts.size() != document.recipes.size()) {
            tally.score += testing_support::score(expected, {}, {});
            continue;
        }
        const model::RecipeDraft& draft = drafts[i];
        tally.titles += draft.title == key.title;
        tally.score +=
            testing_support::score(expected, draft.ingredients, testing_support::stepTexts(draft));
        std::set<std::string> others;
        for (std::size_t j = 0; j < document.recipes.size(); ++j)
            if (j != i) {
                others.insert(document.recipes[j].ingredients.begin(),
                              document.recipes[j].ingredients.end());
                others.insert(document.recipes[j].steps.begin(), document.recipes[j].steps.end());
            }
        const std::set<std::string> own(key.ingredients.begin(), key.ingredients.end());
        for (const std::string& line : draft.ingredients)
            tally.foreignLines += others.contains(line) && !own.contains(line);
        for (const std::string& step : testing_support::stepTexts(draft))
            tally.foreignLines += others.contains(step);
    }
}

std::string percent(std::size_t part, std::size_t whole) {
    char text[64];
    std::snprintf(text, sizeof text, "%5.1f%% (%zu/%zu)", whole ? 100.0 * part / whole : 0.0, part,
                  whole);
    return text;
}

void print(const char* layout, const Tally& tally) {
    std::printf("%-22s %-20s %-20s %-22s %-22s %zu\n", layout,
                percent(tally.exactlyThree, tally.documents).c_str(),
                percent(tally.titles, tally.recipes).c_str(),
                percent(tally.score.matchedIngredients, tally.score.expectedIngredients).c_str(),
                percent(tally.score.matchedSteps, tally.score.expectedSteps).c_str(),
                tally.foreignLines);
}

void readDocuments(benchmark::State& state, const std::vector<Document>& documents) {
    for (auto _ : state)
        for (const Document& document : documents)
            benchmark::DoNotOptimize(recipesOf(document));
    state.counters["per_document"] = benchmark::Counter(
        static_cast<double>(documents.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = testing_support::realPageCorporaFolder();
    const auto corpora = testing_support::loadRealPageCorpora(folder);
    std::vector<RecipeKey> keys;
    for (const auto& page : corpora.recipePages)
        // The pages that peers saved of their own accord; those of the others may be copies of
        // another project's test data.
        if ((page.source == "recipya" || page.source == "hangry") && !page.key.title.empty() &&
            !page.key.ingredients.empty() && !page.key.steps.empty())
            keys.push_back(page.key);
    if (keys.size() < recipesPerDocument) {
        std::printf("No real-page corpora in %s: skipped. scripts/fetch-page-corpora.sh makes "
                    "them (CUVO_PAGE_CORPORA=DIR reads them from DIR).\n",
                    folder.c_str());
        return 0;
    }
    // Each recipe alone, as the parser reads one: what the cutting into recipes can reach.
    std::vector<Document> alone, headed, plain, pdfs;
    for (const RecipeKey& key : keys)
        alone.push_back({{key}, textOf({key}, true)});
    const char* pdfCount = std::getenv("CUVO_SEVERAL_RECIPES_PDF");
    const std::size_t wantedPdfs = pdfCount ? std::strtoul(pdfCount, nullptr, 10) : 0;
    const auto scratch = std::filesystem::temp_directory_path() /
                         ("cuvo-several-recipes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    for (std::size_t first = 0; first + recipesPerDocument <= keys.size();
         first += recipesPerDocument) {
        const std::vector<RecipeKey> recipes(
            keys.begin() + static_cast<std::ptrdiff_t>(first),
            keys.begin() + static_cast<std::ptrdiff_t>(first + recipesPerDocument));
        headed.push_back({recipes, textOf(recipes, true)});
        plain.push_back({recipes, textOf(recipes, false)});
        if (pdfs.size() < wantedPdfs)
            if (std::string pdf = printed(html(recipes), scratch); !pdf.empty())
                pdfs.push_back({recipes, std::move(pdf), platform::UTType::pdf});
    }
    std::filesystem::remove_all(scratch);

    std::printf("%zu recipes of %s, %zu documents of %zu\n\n", keys.size(), folder.c_str(),
                headed.size(), recipesPerDocument);
    std::printf("%-22s %-20s %-20s %-22s %-22s %s\n", "layout", "all found", "titles right",
                "ingredient lines", "steps", "lines in another");
    for (const auto& [layout, documents] :
         {std::pair{"one recipe, headings", &alone}, std::pair{"text with headings", &headed},
          std::pair{"text without headings", &plain}, std::pair{"PDF, two a page", &pdfs}}) {
        if (documents->empty())
            continue;
        Tally tally;
        for (const Document& document : *documents)
            score(document, recipesOf(document), tally);
        print(layout, tally);
    }
    std::printf("\n");

    benchmark::RegisterBenchmark("Recipes/text with headings", readDocuments, headed)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Recipes/text without headings", readDocuments, plain)
        ->Unit(benchmark::kMillisecond);
    if (!pdfs.empty())
        benchmark::RegisterBenchmark("Recipes/PDF", readDocuments, pdfs)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
