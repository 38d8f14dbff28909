// cuvo-import file: the example documents become drafts, as JSON or as a draft link that reads
// back to the same draft.

#include "CuvoImportRun.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Base64.h"
#include "cuvo/platform/Url.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;

namespace {

using Outcome = testing_support::CuvoImportOutcome;

Outcome cuvoImport(const std::vector<std::string>& arguments) {
    return testing_support::runCuvoImport(arguments);
}

std::string example(const std::string& name) {
    return testing_support::fixturePath("../../examples/" + name).string();
}

// Step identities are fresh on every import: compare what the steps say.
void expectSameRecipe(const model::RecipeDraft& a, const model::RecipeDraft& b) {
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.ingredients, b.ingredients);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (std::size_t i = 0; i < a.steps.size(); ++i)
        EXPECT_EQ(a.steps[i].paragraphs, b.steps[i].paragraphs);
    EXPECT_EQ(a.imageData, b.imageData);
    EXPECT_EQ(a.yield, b.yield);
}

} // namespace

TEST(CuvoImportFile, ExamplesGiveDraftsAndLinksThatReadBack) {
    for (const char* name : {"recipe.pdf", "screenshot.png"}) {
        Outcome json = cuvoImport({"file", example(name)});
        ASSERT_EQ(json.status, 0) << name;
        std::optional<model::RecipeDraft> draft = model::RecipeJSON::read(json.out);
        ASSERT_TRUE(draft) << name;
        EXPECT_TRUE(draft->isComplete()) << name;
        EXPECT_TRUE(draft->imageData) << name;

        Outcome link = cuvoImport({"file", "--link", example(name)});
        ASSERT_EQ(link.status, 0) << name;
        while (!link.out.empty() && link.out.back() == '\n')
            link.out.pop_back();
        std::optional<platform::Url> url = platform::Url::parse(link.out);
        ASSERT_TRUE(url) << name;
        EXPECT_EQ(url->scheme(), "cuvo");
        EXPECT_EQ(url->host(), "draft");
        auto items = url->queryItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].first, "json");
        std::optional<std::string> carried = platform::Base64::decode(items[0].second);
        ASSERT_TRUE(carried) << name;
        std::optional<model::RecipeDraft> readBack = model::RecipeJSON::read(*carried);
        ASSERT_TRUE(readBack) << name;
        expectSameRecipe(*readBack, *draft);
    }
}

TEST(CuvoImportFile, ErrorsAndUsage) {
    EXPECT_EQ(cuvoImport({"file"}).status, 2);
    EXPECT_EQ(cuvoImport({"file", example("recipe.html")}).status, 1); // not a PDF or image
    EXPECT_EQ(cuvoImport({"file", "/nonexistent/recipe.pdf"}).status, 1);
    EXPECT_EQ(cuvoImport({"file", "--help"}).status, 0);
}

TEST(CuvoImportFile, UnreachableModelServerLeavesTheRulesToIt) {
    // Nothing listens there: the model is unavailable and the rules carry the import.
    Outcome json = cuvoImport({"file", "--language-model", "http://127.0.0.1:9/v1", "--model",
                               "none", example("recipe.pdf")});
    ASSERT_EQ(json.status, 0);
    std::optional<model::RecipeDraft> draft = model::RecipeJSON::read(json.out);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title, "Tomato Basil Pasta");
}

TEST(CuvoImportFile, ProgressOnATerminalIsWordedAsTheOtherSubcommandsWordIt) {
    const std::string screenshot = example("screenshot.png");
    const std::string reading = "cuvo-import: page 1 of 1, recognising text\r\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string progress;
    } cases[] = {
        {{"file", screenshot}, reading + "cuvo-import: looking for the dish photo\r\n"},
        {{"lines", screenshot}, reading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const testing_support::CuvoImportOutcome result =
            testing_support::runCuvoImport(c.arguments, {.onTerminal = true});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, c.progress);
    }
}
