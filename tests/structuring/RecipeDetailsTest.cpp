#include "RecipeDetails.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace cuvo;

using namespace structuring::RecipeDetails;

namespace {

using Strings = std::vector<std::string>;

} // namespace

TEST(RecipeDetails, Minutes) {
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {"1 hr 30 mins", 90},
        {"45m", 45},
        {"2 hours", 120},
        {"1h 30m", 90},
        {"1 H 5 MIN", 65},
        {"10 minutes", 10},
        {"10", std::nullopt},
        {"0 min", std::nullopt},
        {"1h30", std::nullopt},
        {"", std::nullopt},
        {"about twenty minutes", std::nullopt},
        // A number that does not fit counts as nothing; the rest still adds up.
        {"99999999999999999999 min 5 min", 5},
        // Hours that overflow in minutes are skipped instead of wrapping.
        {"9223372036854775807 h 7 min", 7},
        {"9223372036854775807 min 1 min", 9223372036854775807},
        // Digits of other scripts do not convert.
        {"٣٠ min", std::nullopt},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(minutes(input), expected) << input;
}

TEST(RecipeDetails, YieldLines) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Serves 4", "4"},
        {"Makes: about 24 cookies", "about 24 cookies"},
        {"Yields: 4", "4"},
        {"Yield: 1 loaf", "1 loaf"},
        {"SERVINGS : 6 ", "6 "}, // the value is taken as it stands
        {"Servings:6", "6"},
        {"Serves 4 - 6", "4 - 6"},
        {"Serves 4, as a side dish", "4, as a side dish"},
        {"Serves", std::nullopt},
        {"Serves:", std::nullopt},
        {"Serves " + std::string(53, 'x'), std::nullopt},         // 60 characters
        {"Serves " + std::string(52, 'x'), std::string(52, 'x')}, // 59 characters
    };
    for (const auto& [input, expected] : cases) {
        model::RecipeDraft draft;
        const bool isMetadata = read(input, draft);
        if (expected) {
            EXPECT_TRUE(isMetadata) << input;
            EXPECT_EQ(draft.yield, *expected) << input;
        } else {
            EXPECT_FALSE(isMetadata) << input;
            EXPECT_EQ(draft.yield, "") << input;
        }
        // A yield line never sets a time.
        EXPECT_EQ(draft.prepMinutes, std::nullopt) << input;
    }
}

TEST(RecipeDetails, TimeLines) {
    struct Case {
        std::string text;
        bool isMetadata;
        std::optional<std::int64_t> prep, cook, total;
    };
    const std::optional<std::int64_t> earlier = 99;
    const Case cases[] = {
        {"Prep Time: 15 mins", true, 15, earlier, earlier},
        {"Total time 1 hr 20 min", true, earlier, earlier, 80},
        {"Active time: 10 minutes", true, earlier, 10, earlier},
        {"Cook time: 20 min", true, earlier, 20, earlier},
        {"Cook time: about 20 min", false, earlier, earlier, earlier},
        {"Prep time: 10", true, std::nullopt, earlier, earlier}, // clears the earlier value
        {"Prep time 10 min, Cook time 20 min", true, 10, 20, earlier},
        {"Prep time 10 min; Total time 1 h", true, 10, earlier, 60},
        {"Prep time 10 min Cook time 20 min", true, 10, 20, earlier},
        {"PREPTIME 5 MIN", true, 5, earlier, earlier},
        {"Time: 20 min", false, earlier, earlier, earlier},
        {"Bake for 20 min", false, earlier, earlier, earlier},
    };
    for (const auto& c : cases) {
        model::RecipeDraft draft;
        draft.prepMinutes = draft.cookMinutes = draft.totalMinutes = earlier;
        EXPECT_EQ(read(c.text, draft), c.isMetadata) << c.text;
        EXPECT_EQ(draft.prepMinutes, c.prep) << c.text;
        EXPECT_EQ(draft.cookMinutes, c.cook) << c.text;
        EXPECT_EQ(draft.totalMinutes, c.total) << c.text;
        EXPECT_EQ(draft.yield, "") << c.text;
    }
}

TEST(RecipeDetails, LinesOfSeveralDetailsAreReadPartByPart) {
    struct Case {
        std::string text;
        bool isDetails;
        std::string author, yield;
        std::optional<std::int64_t> prep, cook, total;
    };
    const Case cases[] = {
        {"By Elena Silcock · Serves 2 servings · 30 min", true, "Elena Silcock", "2 servings",
         std::nullopt, std::nullopt, 30},
        {"By Elena Silcock - Serves 2 servings - 30 min", true, "Elena Silcock", "2 servings",
         std::nullopt, std::nullopt, 30},
        {"Serves 4. Prep 5 minutes, cook 15 minutes.", true, "", "4", 5, 15, std::nullopt},
        {"Serves 4 | Prep time 10 min", true, "", "4", 10, std::nullopt, std::nullopt},
        {"Serves 8   Prep 15 min   Bake 50 min", true, "", "8", 15, 50, std::nullopt},
        {"Makes 16 squares • Ready in 1 hr 5 min", true, "", "16 squares", std::nullopt,
         std::nullopt, 65},
        {"4 servings | 10 min prep | 20 min cook", true, "", "4 servings", 10, 20, std::nullopt},
        {"Prep: 10 mins; Bake: 1 hour and 10 minutes", true, "", "", 10, 70, std::nullopt},
        {"By J. R. Smith · Serves 4", true, "J. R. Smith", "4", std::nullopt, std::nullopt,
         std::nullopt},
        // Rough times beside other details, read by their upper end.
        {"Serves 6. Prep 5 minutes, cook about 15 to 20 minutes.", true, "", "6", 5, 20,
         std::nullopt},
        {"Serves 8. Prep less than 30 mins, cook 4-5 hours.", true, "", "8", 30, 300, std::nullopt},
        // A yield that ends a sentence.
        {"Serves 8.", true, "", "8", std::nullopt, std::nullopt, std::nullopt},
        {"Serves 4 servings.", true, "", "4 servings", std::nullopt, std::nullopt, std::nullopt},
        // A name alone, or names alone, are for the byline to read.
        {"By Jane Doe", false, "", "", std::nullopt, std::nullopt, std::nullopt},
        {"By Jane Doe · By John Doe", false, "", "", std::nullopt, std::nullopt, std::nullopt},
        // A part that is no detail leaves the line to the other rules.
        {"Bake 25 min. Cool 10 min.", false, "", "", std::nullopt, std::nullopt, std::nullopt},
        {"By hand · Serves 4", false, "", "", std::nullopt, std::nullopt, std::nullopt},
        {"By Jane Doe, who has made these for years · Serves 4", false, "", "", std::nullopt,
         std::nullopt, std::nullopt},
        // A time alone needs its kind named as a detail: "Cook 15 minutes" may be a step.
        {"Prep 5 minutes", true, "", "", 5, std::nullopt, std::nullopt},
        {"Cook: 15 minutes", true, "", "", std::nullopt, 15, std::nullopt},
        {"Ready in 45 min", true, "", "", std::nullopt, std::nullopt, 45},
        {"Cook 15 minutes", false, "", "", std::nullopt, std::nullopt, std::nullopt},
        {"30 min", false, "", "", std::nullopt, std::nullopt, std::nullopt},
        {"4 servings", false, "", "", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        model::RecipeDraft draft;
        EXPECT_EQ(read(c.text, draft), c.isDetails) << c.text;
        EXPECT_EQ(draft.author, c.author) << c.text;
        EXPECT_EQ(draft.yield, c.yield) << c.text;
        EXPECT_EQ(draft.prepMinutes, c.prep) << c.text;
        EXPECT_EQ(draft.cookMinutes, c.cook) << c.text;
        EXPECT_EQ(draft.totalMinutes, c.total) << c.text;
    }
}

TEST(RecipeDetails, PartsAreCutAtTheSeparatorsPeopleWrite) {
    const std::pair<std::string, Strings> cases[] = {
        {"By Ada · Serves 4 • 30 min | Easy; Vegan",
         {"By Ada", "Serves 4", "30 min", "Easy", "Vegan"}},
        {"Serves 4 - 30 min – 1 hr — Easy", {"Serves 4", "30 min", "1 hr", "Easy"}},
        // Dashes without white space join ranges and words; stops and commas inside numbers.
        {"Serves 4-6 low-fat", {"Serves 4-6 low-fat"}},
        {"Makes 1.5 litres, serves 1,5", {"Makes 1.5 litres", "serves 1,5"}},
        {"Serves 4. Prep 5 min.", {"Serves 4", "Prep 5 min"}},
        {"Serves 8   Prep 15 min\tBake 50 min", {"Serves 8", "Prep 15 min", "Bake 50 min"}},
        {" • · ", {}},
        {"", {}},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(parts(line), expected) << line;
}

TEST(RecipeDetails, AuthorsFollowByAndStartWithACapital) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"By Ada Miller", "Ada Miller"},
        {"By  Ada Miller ", "Ada Miller"},
        {"By Émile Zola", "Émile Zola"},
        {"By the Kitchen Team", std::nullopt},
        {"By 2 pm", std::nullopt},
        {"by Ada Miller", std::nullopt},
        {"By ", std::nullopt},
        {"Bye Ada", std::nullopt},
        {"By Ada Maria Luisa de Souza", "Ada Maria Luisa de Souza"},
        {"By Ada who has made these for many years", std::nullopt},
    };
    for (const auto& [part, expected] : cases)
        EXPECT_EQ(author(part), expected) << part;
}

TEST(RecipeDetails, ConstantTablesAreSafeOnFirstUseFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<int> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &results] {
            model::RecipeDraft draft;
            results[i] = read("Prep time 5 min", draft) + (minutes("2 h") == 120) +
                         read("Serves 4 · 10 min prep", draft);
        });
    for (auto& thread : threads)
        thread.join();
    for (int result : results)
        EXPECT_EQ(result, 3);
}
