#include "CuvoImportRun.h"
#include "cuvo/model/ReceivedLink.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Url.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace cuvo;

namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::CuvoImportOutcome;

// Runs the built cuvo-import with `arguments`, feeding `input` on standard input.
class CuvoImport : public testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() /
                     ("cuvo-import-test-" + std::to_string(::getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    fs::path write(const std::string& name, const std::string& content) {
        fs::path path = directory_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    Outcome run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return testing_support::runCuvoImport(arguments, {.input = input});
    }

    fs::path directory_;
};

const std::string recipePage =
    "<html><head><title>Toast | Site</title><script type=\"application/ld+json\">"
    R"({"@type":"Recipe","name":"Toast","recipeIngredient":["1 slice bread"],)"
    R"("recipeInstructions":"Toast the bread.","image":"/toast.jpg"})"
    "</script></head></html>";

fs::path examplePage() {
    return fs::path(CUVO_FIXTURES_DIR).parent_path().parent_path() / "examples" / "lemon-tart.html";
}

TEST_F(CuvoImport, PrintsTheDraftAsOneLineOfJSON) {
    Outcome result = run({"page", write("page.html", recipePage).string(), "--url",
                          "https://www.example.org/toast"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    ASSERT_TRUE(result.out.ends_with("\n"));
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1);
    auto draft = model::RecipeJSON::read(result.out.substr(0, result.out.size() - 1));
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title, "Toast");
    EXPECT_EQ(draft->publisher, "example.org");
    EXPECT_EQ(draft->sourceURL->absoluteString(), "https://www.example.org/toast");
    EXPECT_EQ(draft->imageURL->absoluteString(), "https://www.example.org/toast.jpg");
    EXPECT_TRUE(draft->isComplete());
}

// The link Save would open: the draft the page gives, its address as its source.
TEST_F(CuvoImport, LinkCarriesThePagesDraftWithItsAddress) {
    for (const std::string address : {
             "https://www.example.org/toast",
             "https://example.org/recipe?id=12&lang=en&q=a=b+c#method",
         }) {
        Outcome result = run({"page", "-", "--url", address, "--link"}, recipePage);
        EXPECT_EQ(result.status, 0) << result.err;
        ASSERT_TRUE(result.out.ends_with("\n")) << result.out;
        const auto content = model::ReceivedLink::read(result.out.substr(0, result.out.size() - 1));
        ASSERT_TRUE(std::holds_alternative<model::ReceivedLink::Draft>(content)) << result.out;
        const auto& draft = std::get<model::ReceivedLink::Draft>(content).draft;
        EXPECT_EQ(draft.title, "Toast");
        EXPECT_EQ(draft.sourceURL, platform::Url::parse(address));
    }

    // No recipe, nothing to save.
    Outcome refused =
        run({"page", "-", "--url", "https://example.org/", "--link"}, "<html></html>");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
}

TEST_F(CuvoImport, ReadsStandardInputAndTheEqualsForm) {
    Outcome result = run({"page", "-", "--url=https://example.org/toast"}, recipePage);
    EXPECT_EQ(result.status, 0) << result.err;
    auto draft = model::RecipeJSON::read(result.out);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title, "Toast");
}

TEST_F(CuvoImport, ReadsTheExamplePage) {
    Outcome result =
        run({"page", examplePage().string(), "--url", "https://example.org/recipes/lemon-tart"});
    EXPECT_EQ(result.status, 0) << result.err;
    auto draft = model::RecipeJSON::read(result.out);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title, "Lemon Tart");
    EXPECT_TRUE(draft->isComplete());
}

// Bytes that are not UTF-8 in a page that names no encoding are Windows-1252, as in a browser.
TEST_F(CuvoImport, ToleratesBytesThatAreNotUTF8) {
    std::string page = "<html><head><title>Cr\xE8me \xFF\xFE br\xFBl\xE9"
                       "e</title></head><body><h2>Ingredients</h2><ul><li>2 eggs</li>"
                       "<li>1 cup cream</li></ul><h2>Method</h2><p>Bake.</p></body></html>";
    Outcome result = run({"page", "-", "--url", "https://example.org/"}, page);
    EXPECT_EQ(result.status, 0) << result.err;
    auto draft = model::RecipeJSON::read(result.out);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title, "Crème ÿþ brûlée");
}

// A page saved in Latin-1 reads as a browser shows it, however the command is given the page.
TEST_F(CuvoImport, ReadsASavedPageInTheEncodingItDeclares) {
    // "Crème brûlée" in Latin-1, in the page's title and in its recipe data.
    const std::string latin1Title = "Cr\xE8me br\xFBl\xE9"
                                    "e";
    const std::string page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=iso-8859-1\"><link rel=\"canonical\" href=\"https://example.org/creme\">"
        "<title>" +
        latin1Title + " | Site</title><script type=\"application/ld+json\">" +
        R"({"@type":"Recipe","name":")" + latin1Title +
        R"(","recipeIngredient":["4 egg yolks"],"recipeInstructions":"Bake."})"
        "</script></head></html>";
    const std::string file = write("creme.html", page).string();
    const struct Case {
        std::vector<std::string> arguments;
        std::string input;
        std::size_t drafts;
    } cases[] = {
        {{"page", file, "--url", "https://example.org/creme"}, "", 1},
        {{"page", "-", "--url", "https://example.org/creme"}, page, 1},
        {{"page", file}, "", 1},
        {{"page", file, file}, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Outcome result = run(c.arguments, c.input);
        EXPECT_EQ(result.status, 0) << result.err;
        std::istringstream lines(result.out);
        std::size_t drafts = 0;
        for (std::string line; std::getline(lines, line); ++drafts) {
            const auto draft = model::RecipeJSON::read(line);
            ASSERT_TRUE(draft) << line;
            EXPECT_EQ(draft->title, "Crème brûlée");
            EXPECT_EQ(draft->ingredients, std::vector<std::string>{"4 egg yolks"});
        }
        EXPECT_EQ(drafts, c.drafts);
    }
}

TEST_F(CuvoImport, RefusedPagesAndUnreadableFilesExitWithOne) {
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"no title",
         {"page", "-", "--url", "https://example.org/"},
         "<html><body>x</body></html>",
         "No recipe was found on this page."},
        {"empty input",
         {"page", "-", "--url", "https://example.org/"},
         "",
         "No recipe was found on this page."},
        {"a title and text, but no recipe",
         {"page", "-", "--url", "https://example.org/"},
         "<title>City plans</title><h1>City plans</h1><ul><li>2 new parks</li>"
         "<li>3 bridges repaired</li></ul><p>Work starts in May.</p>",
         "No recipe was found on this page."},
        {"missing file",
         {"page", (directory_ / "missing.html").string(), "--url", "https://e.org/"},
         "",
         "No such file or directory"},
        {"a directory",
         {"page", directory_.string(), "--url", "https://e.org/"},
         "",
         "Is a directory"},
    };
    const std::string notes =
        write("notes.txt", "Shopping\nCall the plumber on Monday.\nBook the train for May.\n")
            .string();
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(
        {"a text file of notes", {"file", notes}, "", "No recipe was found in this file."});
    for (const auto& c : all) {
        Outcome result = run(c.arguments, c.input);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    }
}

TEST_F(CuvoImport, UsageErrorsExitWithTwo) {
    std::string page = write("page.html", recipePage).string();
    const std::vector<std::vector<std::string>> cases{
        {},
        {"page"},
        {"page", "--url", "https://example.org/"},
        {"page", page, "--url"},
        {"page", page, "--url", "not a url"},
        {"page", page, "--url", "https://example.org/", "--colour"},
        {"page", page, page, "--url", "https://example.org/"},
        {"unknown-command"},
    };
    for (const auto& arguments : cases) {
        Outcome result = run(arguments);
        std::string shown;
        for (const auto& a : arguments)
            shown += a + " ";
        EXPECT_EQ(result.status, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_NE(result.err.find("usage: cuvo-import"), std::string::npos) << shown << result.err;
    }
}

// A saved page alone names its own address, as it does in a batch; one that names none is told
// how to give it.
TEST_F(CuvoImport, APageAloneTakesItsOwnAddress) {
    const struct Case {
        const char* name;
        std::string head;
        std::optional<std::string> source;
    } cases[] = {
        {"a canonical link", R"(<link rel="canonical" href="https://example.org/toast">)",
         "https://example.org/toast"},
        {"og:url", R"(<meta property="og:url" content="https://example.org/toast-og">)",
         "https://example.org/toast-og"},
        {"neither", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string html = recipePage;
        html.insert(html.find("<head>") + 6, c.head);
        const Outcome result = run({"page", write("toast.html", html).string()});
        if (!c.source) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_NE(result.err.find("give it with --url URL"), std::string::npos) << result.err;
            continue;
        }
        EXPECT_EQ(result.status, 0) << result.err;
        const auto draft = model::RecipeJSON::read(result.out);
        ASSERT_TRUE(draft) << result.out;
        EXPECT_EQ(draft->sourceURL, platform::Url::parse(*c.source));
    }
}

TEST_F(CuvoImport, HelpGoesToStandardOutput) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"page", "--help"}, {"page", "-", "--url", "x", "--help"}}) {
        Outcome result = run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("page FILE... [--url URL | --url-list FILE] [--link]"),
                  std::string::npos)
            << result.out;
    }
}

} // namespace
