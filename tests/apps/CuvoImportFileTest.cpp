// cuvo-import file: the example documents become drafts, as JSON or as a draft link that reads
// back to the same draft; several files read together become one draft.

#include "CuvoImportRun.h"
#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Base64.h"
#include "cuvo/platform/Url.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/PdfWriter.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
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

namespace fs = std::filesystem;

// A folder for the files of one test, removed with it.
class CuvoImportFiles : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("cuvo-import-files-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& bytes) const {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder_;
};

// A phone screenshot of `lines`: the top of a page with them, drawn at two pixels per point.
std::string pictureOf(const std::vector<std::string>& lines) {
    testing_support::PdfPageContent page = testing_support::textPage(lines, 16);
    page.mediaBox = {0, 792 - 72 - 24.0 * static_cast<double>(lines.size()) - 48, 612, 792};
    return testing_support::pagePicture(testing_support::pdfWith({page}));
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
        // The photo is shrunk to fit the link into one program argument.
        EXPECT_LT(link.out.size(), 128u * 1024) << name;
        ASSERT_TRUE(readBack->imageData) << name;
        EXPECT_TRUE(document::ImageProcessing::image(*readBack->imageData, 10000)) << name;
        readBack->imageData = draft->imageData;
        expectSameRecipe(*readBack, *draft);
    }
}

TEST(CuvoImportFile, ErrorsAndUsage) {
    EXPECT_EQ(cuvoImport({"file"}).status, 2);
    EXPECT_EQ(cuvoImport({"file", example("recipe.html")}).status, 1); // not a PDF or image
    EXPECT_EQ(cuvoImport({"file", "/nonexistent/recipe.pdf"}).status, 1);
    EXPECT_EQ(cuvoImport({"file", "--help"}).status, 0);
}

// A model that cannot be reached is said once on standard error, with libcurl's words on a line
// of their own, when it was needed; the rules' draft is printed all the same.
TEST_F(CuvoImportFiles, AModelThatCannotBeUsedIsSaidOnceAndTheRulesCarryTheImport) {
    const std::string model =
        "http://127.0.0.1:" + std::to_string(testing_support::closedPort()) + "/v1";
    const std::string gaps =
        write("gaps.pdf", testing_support::pdfWith({testing_support::textPage(
                              {"Pancakes", "Ingredients", "2 cups flour", "1 cup milk"}, 16)}));
    struct Case {
        const char* name;
        std::string file;
        std::string title;
        std::string said; // the start of standard error; empty for nothing
    } cases[] = {
        {"the rules read it all: the model is not asked", example("recipe.pdf"),
         "Tomato Basil Pasta", ""},
        {"the rules leave the method empty", gaps, "Pancakes",
         "cuvo-import: the language model at " + model +
             " could not be used (Couldn’t connect to the server); the recipe was read by the "
             "rules alone.\ncuvo-import: (Failed to connect to 127.0.0.1 port "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome json = cuvoImport({"file", "--language-model", model, "--model", "none", c.file});
        ASSERT_EQ(json.status, 0) << json.err;
        std::optional<model::RecipeDraft> draft = model::RecipeJSON::read(json.out);
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->title, c.title);
        if (c.said.empty()) {
            EXPECT_EQ(json.err, "");
            continue;
        }
        EXPECT_EQ(json.err.substr(0, c.said.size()), c.said) << json.err;
        EXPECT_TRUE(json.err.ends_with(")\n")) << json.err;
        EXPECT_EQ(std::count(json.err.begin(), json.err.end(), '\n'), 2) << json.err;
    }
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

TEST_F(CuvoImportFiles, SeveralPicturesReadTogetherArePagesOfOneDraft) {
    const std::string left =
        write("left.png", pictureOf({"Pancakes", "Ingredients", "2 cups plain flour",
                                     "1 cup whole milk", "3 tablespoons melted butter"}));
    const std::string right =
        write("right.png", pictureOf({"Method", "Whisk everything together until smooth."}));
    const Outcome result =
        testing_support::runCuvoImport({"file", "--together", left, right}, {.onTerminal = true});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(result.out.ends_with("\n"));
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << "one draft on one line";
    std::optional<model::RecipeDraft> draft = model::RecipeJSON::read(result.out);
    ASSERT_TRUE(draft) << result.out;
    EXPECT_EQ(draft->title, "Pancakes");
    EXPECT_EQ(draft->ingredients.size(), 3u);
    ASSERT_EQ(draft->steps.size(), 1u);
    EXPECT_EQ(draft->steps[0].paragraphs,
              std::vector<std::string>{"Whisk everything together until smooth."});
    EXPECT_TRUE(result.err.starts_with("cuvo-import: page 1 of 2, recognising text\r\n"
                                       "cuvo-import: page 2 of 2, recognising text\r\n"))
        << result.err;
}

TEST_F(CuvoImportFiles, AFileOfSeveralReadTogetherThatCannotBeReadIsNamed) {
    const std::string blank =
        write("blank.png",
              testing_support::pngFile(testing_support::solidBitmap(320, 240, 255, 255, 255)));
    const std::string broken = write("broken.png", "not a picture at all");
    const std::string notes = write("notes.html", "<p>Just a note.</p>");
    const std::string missing = (folder_ / "missing.png").string();
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"a file that is not there",
         {"file", "--together", blank, missing},
         "cannot read " + missing + ": No such file or directory"},
        {"a picture that does not decode",
         {"file", "--together", blank, broken},
         "The file “" + broken + "” couldn’t be opened because it isn’t in the correct format."},
        {"a file that is neither a PDF nor an image",
         {"file", "--together", blank, notes},
         notes + " is neither a PDF, an image nor a text file."},
        {"the lines of a picture that does not decode",
         {"lines", blank, broken},
         "The file “" + broken + "” couldn’t be opened because it isn’t in the correct format."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = cuvoImport(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "cuvo-import: " + c.message + "\n");
    }
}

// Large files are sparse: they take no room on disk, and cuvo-import must not read them.
TEST_F(CuvoImportFiles, FilesTooLargeOrNotWhatTheirNameSaysAreRefusedUnread) {
    const auto sparse = [&](const std::string& name, const std::string& start,
                            std::uintmax_t size) {
        const std::string path = write(name, start);
        fs::resize_file(path, size);
        return path;
    };
    const std::string big = sparse("big.pdf", "%PDF-1.7\n", 2'000'000'000);
    const std::string zeros = sparse("zeros.pdf", "", 150'000'000);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"file", big}, "This file is too large to import (2.0 GB; the limit is 200 MB)."},
        {{"lines", big}, "This file is too large to import (2.0 GB; the limit is 200 MB)."},
        {{"file", zeros}, "The file couldn’t be opened because it isn’t in the correct format."},
        {{"file", testing_support::fixturePath("document/locked-with-password.pdf").string()},
         "This PDF is protected by a password."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Outcome result = cuvoImport(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "cuvo-import: " + c.message + "\n");
    }
}

TEST(CuvoImportFile, TextFilesGiveDrafts) {
    for (const char* name : {"document/pancakes.md", "document/tomato-soup.txt"}) {
        SCOPED_TRACE(name);
        const Outcome result = cuvoImport({"file", testing_support::fixturePath(name).string()});
        ASSERT_EQ(result.status, 0) << result.err;
        std::optional<model::RecipeDraft> draft = model::RecipeJSON::read(result.out);
        ASSERT_TRUE(draft) << result.out;
        EXPECT_TRUE(draft->isComplete());
    }
}

namespace {

std::vector<std::string> linesOf(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

} // namespace

// --all: one line per recipe of a document, in its order, as JSON or as links that read back;
// of several inputs, each input's lines in the order of the inputs; without it, one line.
TEST(CuvoImportFile, AllPrintsEveryRecipeOfADocumentOneLineEach) {
    const std::string book = testing_support::fixturePath("document/three-recipes.pdf").string();
    const std::string text = testing_support::fixturePath("document/three-recipes.txt").string();
    const std::string soup = testing_support::fixturePath("document/tomato-soup.txt").string();
    const std::vector<std::string> expected = {
        "Leek and Potato Soup", "Chickpea Flatbreads", "Baked Rice Pudding", "Pancakes",
        "Quick Tomato Sauce",   "Lemon Drizzle Cake",  "Tomato Soup"};

    const Outcome all = cuvoImport({"file", "--all", book, text, soup});
    ASSERT_EQ(all.status, 0) << all.err;
    std::vector<std::string> titles;
    for (const std::string& line : linesOf(all.out)) {
        std::optional<model::RecipeDraft> draft = model::RecipeJSON::read(line);
        ASSERT_TRUE(draft) << line;
        EXPECT_TRUE(draft->isComplete()) << line;
        titles.push_back(draft->title);
    }
    EXPECT_EQ(titles, expected);

    const Outcome links = cuvoImport({"file", "--all", "--link", text});
    ASSERT_EQ(links.status, 0) << links.err;
    titles.clear();
    for (const std::string& line : linesOf(links.out)) {
        std::optional<platform::Url> url = platform::Url::parse(line);
        ASSERT_TRUE(url) << line;
        EXPECT_LT(line.size(), 128u * 1024);
        std::optional<std::string> carried = platform::Base64::decode(url->queryItems()[0].second);
        ASSERT_TRUE(carried);
        std::optional<model::RecipeDraft> draft = model::RecipeJSON::read(*carried);
        ASSERT_TRUE(draft);
        titles.push_back(draft->title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>(expected.begin() + 3, expected.begin() + 6)));

    const Outcome one = cuvoImport({"file", book});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(linesOf(one.out).size(), 1u);
    EXPECT_EQ(model::RecipeJSON::read(one.out)->title, "Leek and Potato Soup");
}
