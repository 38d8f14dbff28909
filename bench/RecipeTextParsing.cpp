// The rule-based parser on a long document: 2,000 lines of a cookbook's text (goal: under 5 ms).

#include "cuvo/structuring/RecipeTextParser.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace cuvo;

namespace {

// Recipe after recipe, as a long cookbook PDF reads: title, byline, summary, status-bar and
// button clutter, yield and times, ingredients with continuation lines, numbered and plain
// method paragraphs, notes.
std::vector<document::TextLine> cookbookLines(std::size_t count) {
    // Forty lines make one block, and the list below repeats it. Each entry is built from a
    // string, a flag and a number. The block mixes wrapped lines, bullet markers, a "Step 3" line
    // whose text follows on the next line, and clutter such as "9:41", "87%" and "Print". It also
    // holds an empty line and a second "Instructions" section.
    const std::vector<document::TextLine> recipe = {
        {"9:41", true, 0.8},
        {"Jump to Recipe", true, 1.0},
        {"Brussels Sprouts and Apple Salad with", true, 2.2},
        {"Maple Dressing", false, 2.2},
        {"Food Site • By Jane Doe", true, 0.9},
        {"A crisp autumn salad of shaved sprouts, tart apples and toasted pecans,", true, 1.0},
        {"dressed with a warm maple vinaigrette that you can make ahead.", false, 1.0},
        {"Serves 4", true, 1.0},
        {"Prep time: 15 mins, Cook time: 10 mins", true, 1.0},
        {"Total time 25 min", true, 1.0},
        {"Ingredients (serves 4)", true, 1.4},
        {"• 450 g Brussels sprouts, trimmed and", true, 1.0},
        {"thinly shaved", false, 1.0},
        {"• 2 crisp apples, cored and cut into thin matchsticks", true, 1.0},
        {"• ½ cup pecans, toasted", true, 1.0},
        {"• 1o0 g aged cheddar,", true, 1.0},
        {"crumbled", false, 1.0},
        {"▢ 3 tbsp maple syrup", true, 1.0},
        {"▢ 2 tbsp cider vinegar", true, 1.0},
        {"Save Recipe", true, 1.0},
        {"Method", true, 1.4},
        {"1. Toast the pecans in a dry pan over medium heat until fragrant, about", true, 1.0},
        {"five minutes, then chop them roughly.", false, 1.0},
        {"2. Whisk the maple syrup, vinegar and a pinch of salt together in a", true, 1.0},
        {"large bowl.", false, 1.0},
        {"Step 3", true, 1.0},
        {"Add the sprouts and apples, toss well and leave for ten minutes so the", true, 1.0},
        {"sprouts soften a little.", false, 1.0},
        {"Scatter over the pecans and cheddar and serve at once.", true, 1.0},
        {"87%", true, 0.8},
        {"Notes", true, 1.4},
        {"The dressing keeps for a week in the fridge.", true, 1.0},
        {"Nutrition facts", true, 1.4},
        {"Calories 320 kcal", true, 1.0},
        {"Instructions", true, 1.4},
        {"Whisk the eggs and sugar together until pale and thick, then fold in", true, 1.0},
        {"the flour.", true, 1.0},
        {"Bake for 20 minutes.", true, 1.0},
        {"", true, 1.0},
        {"Print", true, 1.0},
    };
    // Reserving first lets the loop append all `count` lines without reallocating.
    std::vector<document::TextLine> lines;
    lines.reserve(count);
    // The block is repeated by index modulo its 40 entries. For example, at size 45 the next line
    // is entry 5, "A crisp autumn salad…". With 2,000 lines this gives exactly 50 copies, ending
    // on "Print".
    while (lines.size() < count)
        lines.push_back(recipe[lines.size() % recipe.size()]);
    return lines;
}

// Only `parse` is timed. `DoNotOptimize` keeps its result from being dropped as unused.
void BM_ParseTwoThousandLines(benchmark::State& state) {
    // The input is built once, outside the timed loop, so building the lines adds nothing to the
    // timing.
    const auto lines = cookbookLines(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(structuring::RecipeTextParser::parse(lines));
    // The item count is iterations × 2,000, so the report also gives a rate in lines per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
// Reporting in milliseconds matches the 5 ms goal.
BENCHMARK(BM_ParseTwoThousandLines)->Unit(benchmark::kMillisecond);

// Times `paragraphs` alone on the same 2,000 lines. No item count is set, so only time is
// reported.
void BM_ParagraphsFromTwoThousandLines(benchmark::State& state) {
    const auto lines = cookbookLines(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(structuring::RecipeTextParser::paragraphs(lines));
}
BENCHMARK(BM_ParagraphsFromTwoThousandLines)->Unit(benchmark::kMillisecond);

} // namespace
