// cuvo-import with many inputs in one run: one line per input in input order (the draft, or the
// input with its error), exit status 1 when any failed, lists on standard input, the pages'
// addresses from a list or from the pages themselves, and files read together as one recipe.

#include "CuvoImportRun.h"
#include "cuvo/model/ReceivedLink.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Json.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/PdfWriter.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;
using namespace testing_support;

namespace {

// The lines of standard output, each without its "\n"; a last line without one is kept as is.
std::vector<std::string> linesOf(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// What one output line says: the draft's title and address, or the failed input and its error.
struct Line {
    std::string title;
    std::string sourceURL;
    std::string input;
    std::string error;

    friend bool operator==(const Line&, const Line&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Line& line) {
        return out << "{title " << line.title << ", source " << line.sourceURL << ", input "
                   << line.input << ", error " << line.error << "}";
    }
};

Line drafted(std::string title, std::string sourceURL = {}) {
    return {std::move(title), std::move(sourceURL), {}, {}};
}
Line failed(std::string input, std::string error) {
    return {{}, {}, std::move(input), std::move(error)};
}

std::vector<Line> readLines(const std::string& out, bool withSource) {
    std::vector<Line> result;
    for (const std::string& text : linesOf(out)) {
        const auto json = platform::Json::parse(text);
        if (!json || !json->asObject()) {
            result.push_back(failed("unreadable line", text));
            continue;
        }
        if (const auto* input = json->member("input")) {
            const auto* error = json->member("error");
            result.push_back(failed(*input->asString(), error ? *error->asString() : ""));
            continue;
        }
        const auto* title = json->member("title");
        const auto* source = json->member("sourceURL");
        result.push_back(drafted(title ? *title->asString() : "",
                                 withSource && source ? *source->asString() : ""));
    }
    return result;
}

std::string pageWithTitle(const std::string& title, const std::string& head = {}) {
    return "<html><head><title>" + title + "</title>" + head +
           "<script type=\"application/ld+json\">{\"@type\":\"Recipe\",\"name\":\"" + title +
           "\",\"recipeIngredient\":[\"1 egg\"],\"recipeInstructions\":\"Cook it.\"}</script>"
           "</head><body></body></html>";
}

std::string canonicalLink(const std::string& address) {
    return "<link rel=\"canonical\" href=\"" + address + "\">";
}

class CuvoImportBatch : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) const {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    TemporaryFolder folder_{"cuvo-import-batch"};
};

} // namespace

TEST_F(CuvoImportBatch, PagesPrintOneLineEachInTheirOrderAndAFailureFailsOnlyItsOwn) {
    // More pages than the workers take ahead, so that lines finish out of order and wait.
    std::vector<std::string> paths;
    std::vector<Line> expected;
    std::string addresses;
    for (int i = 0; i < 30; ++i) {
        const std::string title = "Dish " + std::to_string(i);
        const std::string address = "https://example.org/dish/" + std::to_string(i);
        // A page that is large takes longer than the small ones after it.
        const std::string padding(i % 7 == 0 ? 400000 : 0, ' ');
        paths.push_back(write("dish-" + std::to_string(i) + ".html",
                              pageWithTitle(title, canonicalLink(address)) + padding));
        expected.push_back(drafted(title, address));
        addresses += address + "\n";
    }
    const std::string missing = (folder_ / "missing.html").string();
    const std::string noRecipe = write("no-recipe.html", "<html><body>x</body></html>");
    paths.insert(paths.begin() + 10, missing);
    expected.insert(expected.begin() + 10,
                    failed(missing, "cannot read " + missing + ": No such file or directory"));
    paths.insert(paths.begin() + 20, noRecipe);
    expected.insert(
        expected.begin() + 20,
        failed(noRecipe,
               "The page names no address of its own (a canonical link or "
               "og:url); give it with --url URL, or with --url-list FILE for several pages."));

    std::vector<std::string> arguments{"page"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    const CuvoImportOutcome named = runCuvoImport(arguments);
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.err, "");
    EXPECT_EQ(readLines(named.out, true), expected);

    std::string list;
    for (const std::string& path : paths)
        list += path + "\n";
    const CuvoImportOutcome listed = runCuvoImport({"page", "-"}, {.input = list});
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(readLines(listed.out, true), expected);
}

TEST_F(CuvoImportBatch, PageAddressesComeFromTheListOrFromThePage) {
    const std::string canonical = write(
        "canonical.html",
        pageWithTitle(
            "Soup",
            "<meta property=\"og:url\" content=\"https://og.example/soup\">"
            "<LINK REL=\"alternate canonical\" href=\"https://example.org/soup?a=1&amp;b=2\">"));
    const std::string ogOnly = write(
        "og.html",
        pageWithTitle("Stew", "<link rel=\"canonical\" href=\"/relative/stew\">"
                              "<meta property=\"og:url\" content=\"https://og.example/stew\">"));
    const std::string addressList =
        write("addresses.txt", "https://a.example/1\n\r\nhttps://a.example/2\r\n");
    const std::string shortList = write("short.txt", "https://a.example/1\n");
    const std::string longList =
        write("long.txt", "https://a.example/1\nhttps://a.example/2\nhttps://a.example/3\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::vector<Line> lines;
        std::string err;
    } cases[] = {
        {"each page's own",
         {"page", canonical, ogOnly},
         "",
         0,
         {drafted("Soup", "https://example.org/soup?a=1&b=2"),
          drafted("Stew", "https://og.example/stew")},
         ""},
        {"the list's, over the page's own, blank lines passed over",
         {"page", canonical, ogOnly, "--url-list", addressList},
         "",
         0,
         {drafted("Soup", "https://a.example/1"), drafted("Stew", "https://a.example/2")},
         ""},
        {"the list from standard input",
         {"page", canonical, ogOnly, "--url-list", "-"},
         "https://a.example/1\nhttps://a.example/2\n",
         0,
         {drafted("Soup", "https://a.example/1"), drafted("Stew", "https://a.example/2")},
         ""},
        {"a list that runs out",
         {"page", canonical, ogOnly, "--url-list", shortList},
         "",
         1,
         {drafted("Soup", "https://a.example/1"),
          failed(ogOnly, "The --url-list has no address left for this page.")},
         ""},
        {"a list with addresses left over",
         {"page", canonical, ogOnly, "--url-list", longList},
         "",
         1,
         {drafted("Soup", "https://a.example/1"), drafted("Stew", "https://a.example/2")},
         "cuvo-import: the --url-list holds more addresses than there are pages.\n"},
        {"one page, its address from the list",
         {"page", ogOnly, "--url-list", shortList},
         "",
         0,
         {drafted("Stew", "https://a.example/1")},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CuvoImportOutcome result = runCuvoImport(c.arguments, {.input = c.input});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(readLines(result.out, true), c.lines) << result.out;
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(CuvoImportBatch, FilesAreRecipesOfTheirOwnUnlessReadTogether) {
    const std::string soup =
        write("soup.pdf", pdfWith({textPage({"Tomato Soup", "Ingredients", "4 ripe tomatoes",
                                             "1 onion", "Method", "Simmer everything for an hour."},
                                            16)}));
    const std::string bread =
        write("bread.pdf", pdfWith({textPage({"Soda Bread", "Ingredients", "500 g flour",
                                              "400 ml buttermilk", "Method", "Mix and bake."},
                                             16)}));
    const std::string broken = write("broken.png", "not a picture at all");
    // The line names the file; the message of a single file need not.
    const std::string brokenError =
        "The file couldn’t be opened because it isn’t in the correct format.";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::vector<Line> lines;
    } cases[] = {
        {"several, one failing in the middle",
         {"file", soup, broken, bread},
         "",
         1,
         {drafted("Tomato Soup"), failed(broken, brokenError), drafted("Soda Bread")}},
        {"a list on standard input",
         {"file", "-"},
         soup + "\n" + bread + "\n",
         0,
         {drafted("Tomato Soup"), drafted("Soda Bread")}},
        {"the file itself on standard input, beside a named one",
         {"file", soup, "-"},
         pdfWith({textPage(
             {"Pancakes", "Ingredients", "2 cups flour", "1 cup milk", "Method", "Whisk and fry."},
             16)}),
         0,
         {drafted("Tomato Soup"), drafted("Pancakes")}},
        {"together: the pages of one recipe",
         {"file", "--together", soup, bread},
         "",
         0,
         {drafted("Tomato Soup")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CuvoImportOutcome result = runCuvoImport(c.arguments, {.input = c.input});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(readLines(result.out, false), c.lines); // drafts with photos: too long to show
    }

    // Together, the second file's lines follow the first's in the one draft.
    const CuvoImportOutcome together = runCuvoImport({"file", "--together", soup, bread});
    const auto draft = model::RecipeJSON::read(together.out);
    ASSERT_TRUE(draft);
    EXPECT_NE(std::find(draft->ingredients.begin(), draft->ingredients.end(), "500 g flour"),
              draft->ingredients.end());
}

TEST_F(CuvoImportBatch, AddressesPrintInOrderWithTheFailedOneInItsPlace) {
    LoopbackServer server;
    for (const char* name : {"soup", "stew"})
        server.on(std::string("/") + name, HttpReply::html(pageWithTitle(name)));
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(closedPort()) + "/bread";
    const std::vector<Line> expected{
        drafted("soup", server.url("/soup")),
        failed(unreachable, "Couldn’t connect to the server."),
        failed("not an address", "'not an address' is not an http or https address"),
        drafted("stew", server.url("/stew")),
    };

    const CuvoImportOutcome listed =
        runCuvoImport({"url", "-"}, {.input = server.url("/soup") + "\n" + unreachable +
                                              "\nnot an address\n" + server.url("/stew") + "\n"});
    EXPECT_EQ(listed.status, 1) << listed.err;
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(readLines(listed.out, true), expected) << listed.out;
    // The transfer's own words travel beside the plain sentence.
    const auto failure = platform::Json::parse(linesOf(listed.out).at(1));
    ASSERT_TRUE(failure && failure->member("detail")) << listed.out;
    EXPECT_NE(failure->member("detail")->asString()->find("127.0.0.1"), std::string::npos);

    const CuvoImportOutcome named =
        runCuvoImport({"url", server.url("/soup"), server.url("/stew"), "--link"});
    EXPECT_EQ(named.status, 0) << named.err;
    std::vector<std::string> titles;
    for (const std::string& line : linesOf(named.out))
        titles.push_back(
            std::get<model::ReceivedLink::Draft>(model::ReceivedLink::read(line)).draft.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"soup", "stew"})) << named.out;
}

TEST_F(CuvoImportBatch, WrongCommandLinesAreUsageErrors) {
    const std::string page = write("page.html", pageWithTitle("Soup"));
    const std::string addresses = write("addresses.txt", "https://example.org/\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"page", page, page, "--url", "https://example.org/"}, "--url is the address of one page"},
        {{"page", page, "--url", "https://example.org/", "--url-list", addresses},
         "--url and --url-list cannot be given together"},
        {{"page", "-", "--url-list", "-"}, "cannot both be read from standard input"},
        {{"url", "https://example.org/", "not a url"},
         "'not a url' is not an http or https address"},
        {{"file", "--together"}, "missing PATH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.at(1));
        const CuvoImportOutcome result = runCuvoImport(c.arguments);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("usage: cuvo-import " + c.arguments.front()), std::string::npos)
            << result.err;
    }
}
