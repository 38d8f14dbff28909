#include "AmountRepair.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace cuvo;

using structuring::AmountRepair::repaired;
using structuring::AmountRepair::repairList;

namespace {

using Strings = std::vector<std::string>;

} // namespace

TEST(AmountRepair, MisreadOnesBeforeAmountsAndUnits) {
    const std::pair<std::string, std::string> cases[] = {
        {"l cup flour", "1 cup flour"},
        {"I tbsp olive oil", "1 tbsp olive oil"},
        {"L/2 tsp salt", "1/2 tsp salt"},
        {"| cup milk", "1 cup milk"},
        {"I/4 cup sugar", "1/4 cup sugar"},
        {"l ½ cups stock", "1 ½ cups stock"},
        {"I 1/2 cups stock", "1 1/2 cups stock"},
        {"l½ cups stock", "1½ cups stock"},
        {"l00g butter", "100g butter"},
        {"I5 ml vinegar", "15 ml vinegar"},
        {"I-2 tsp chilli flakes", "1-2 tsp chilli flakes"},
        {"L cup rice", "1 cup rice"},
        {"l clove garlic", "1 clove garlic"},
        {"| can chickpeas", "1 can chickpeas"},
        // Words stay words: the pronoun before a verb, a name, a word of the ingredient.
        {"I can chickpeas", "I can chickpeas"},
        {"I stick to unsalted butter", "I stick to unsalted butter"},
        {"I like it spicy", "I like it spicy"},
        {"L'Abbé cheese", "L'Abbé cheese"},
        {"Lemon zest", "Lemon zest"},
        {"L5 batteries", "L5 batteries"},
        {"lemon, sliced", "lemon, sliced"},
        {"Iceberg lettuce", "Iceberg lettuce"},
        {"l", "l"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(repaired(line), expected) << line;
}

TEST(AmountRepair, UnitsAfterAnAmount) {
    const std::pair<std::string, std::string> cases[] = {
        // Pounds with a capital I, after an amount only.
        {"2 Ibs potatoes", "2 lbs potatoes"},
        {"1 ½ Ib beef mince", "1 ½ lb beef mince"},
        {"2Ibs potatoes", "2lbs potatoes"},
        {"l Ib butter", "1 lb butter"},
        {"Ibérico ham", "Ibérico ham"},
        {"Ibs", "Ibs"},
        // Spoons one letter off; words and spellings of spoons stay.
        {"1 tse baking soda", "1 tsp baking soda"},
        {"2 tbosp olive oil", "2 tbsp olive oil"},
        {"½ tspp salt", "½ tsp salt"},
        {"1-2 Tsq chilli", "1-2 tsp chilli"},
        {"2 cut apples", "2 cut apples"},
        {"2 top sirloin steaks", "2 top sirloin steaks"},
        {"1 tsp salt", "1 tsp salt"},
        {"1 tbs sugar", "1 tbs sugar"},
        {"1 Tbsp. sugar", "1 Tbsp. sugar"},
        {"Use tse here", "Use tse here"},
        // Millilitres with the l misread; a word glued to its amount.
        {"100m! whole milk", "100ml whole milk"},
        {"400nI whole milk", "400ml whole milk"},
        {"200ml] double cream", "200ml double cream"},
        {"3celery sticks", "3 celery sticks"},
        {"6carrots", "6 carrots"},
        {"250grams flour", "250grams flour"},
        {"2cups flour", "2cups flour"},
        {"1st batch", "1st batch"},
        {"2 eggs", "2 eggs"},
        // A zero read as the letter o, after a digit and before a digit or a metric unit.
        {"2o0 g sugar", "200 g sugar"},
        {"5oml milk", "50ml milk"},
        {"2O Grams flour", "20 Grams flour"},
        {"1o kg potatoes", "1o kg potatoes"},
        // A five read as the letter s, in an amount glued to its metric unit.
        {"2soml coconut milk", "250ml coconut milk"},
        {"1s0g butter", "150g butter"},
        {"2s eggs", "2s eggs"},
        {"1960s glassware", "1960s glassware"},
        {"2 onions", "2 onions"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(repaired(line), expected) << line;
}

TEST(AmountRepair, AFullStopAfterAnAmountGoesUnlessTheListIsNumbered) {
    const std::pair<Strings, Strings> cases[] = {
        {{"2. eggs", "1 cup sugar", "3. carrots, diced"},
         {"2 eggs", "1 cup sugar", "3 carrots, diced"}},
        {{"250g flour", "1. large onion"}, {"250g flour", "1 large onion"}},
        // Decimals and numbered lists keep theirs.
        {{"1.5 kg potatoes", "2. ½ cup milk"}, {"1.5 kg potatoes", "2 ½ cup milk"}},
        {{"1. 2 eggs", "2. 1 cup milk", "3. salt"}, {"1. 2 eggs", "2. 1 cup milk", "3. salt"}},
        {{"For the sauce", "1) 2 eggs", "2) 1 cup milk"},
         {"For the sauce", "1) 2 eggs", "2) 1 cup milk"}},
        // Numbers out of order number nothing.
        {{"1. egg", "3. carrots"}, {"1 egg", "3 carrots"}},
        {{"1. 2 eggs", "3. 1 cup milk"}, {"1. 2 eggs", "3. 1 cup milk"}},
        {{}, {}},
    };
    for (const auto& [lines, expected] : cases) {
        Strings list = lines;
        repairList(list);
        EXPECT_EQ(list, expected) << (lines.empty() ? "" : lines[0]);
    }
}
