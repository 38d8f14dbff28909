// One import, from the shared items to the draft: which item wins and the route its import
// takes, with an importer that records what it is given, then the system's own importer on
// files it cannot read.

#include "cuvo/import/ImportRun.h"

#include "cuvo/import/HandoffLink.h"
#include "cuvo/import/StandardImporter.h"
#include "cuvo/model/DraftBounds.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Cancellation.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/PdfWriter.h"
#include "support/RecordingImporter.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace cuvo;
using testing_support::RecordingImporter;

namespace {

// Starts with the PDF signature so the file is typed by its bytes. Its size appears in the
// expected call records.
const std::string pdfBytes = "%PDF-1.4\n% a document\n";
// The eight-byte PNG signature, then text. The RecordingImporter only records name, type and size,
// so that is enough to type the file as an image.
const std::string pngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "an image";

// What `run` fails with; "no error" when it does not.
std::string failureOf(const std::function<void()>& run) {
    // Only std::exception and its subclasses are turned into a message. Anything else propagates
    // out of the test.
    try {
        run();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// Files made for one test, removed with it.
class SharedFiles {
public:
    // Creates or overwrites the file and returns its full path. The temporary stream is flushed
    // and closed before the path is returned, so the file is complete when the caller uses it.
    std::string write(const std::string& name, const std::string& bytes) const {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

private:
    // Removing the folder removes every written file. Returned paths are therefore only valid
    // while this SharedFiles lives.
    testing_support::TemporaryFolder folder_{"cuvo-import-run"};
};

import::SharedItem page(const std::string& url,
                        const std::string& html){return import::SharedPage{url, html};
} // namespace

import::SharedItem link(const std::string& text){return *platform::Url::parse(text);
}

import::SharedItem file(std::string path){return import::SharedFile{std::move(path)};
}

// What a route ends in: a draft of this title, with the photo or not and a notice; or a failure.
struct Outcome {
    // The draft's expected title, checked only when run returns a draft.
    std::string title;
    bool withPhoto = false;
    // The notice the sheet shows with the draft; nullopt when none is expected.
    std::optional<std::string> notice;
    // The expected what() of the exception run throws. When this is set, run returns nothing and
    // the draft fields go unchecked.
    std::optional<std::string> failure;
};

// One case: name feeds SCOPED_TRACE, items are built when the test calls it, and calls lists what
// the RecordingImporter must record, in order.
struct Route {
    const char* name;
    std::function<std::vector<import::SharedItem>()> items;
    std::vector<std::string> calls;
    Outcome outcome;
};

// Builds a successful outcome. Photo and notice default to absent, and failure is always nullopt.
Outcome ready(std::string title, bool withPhoto = false,
              std::optional<std::string> notice = std::nullopt) {
    return {std::move(title), withPhoto, std::move(notice), std::nullopt};
}

// Builds a failing outcome that expects no draft fields, only the message.
Outcome failed(std::string message) {
    return {{}, false, std::nullopt, std::move(message)};
}

// The failure for any item list in which nothing is importable, including an empty one.
const Outcome noPage = failed(import::ImportRun::noPageMessage);

// The files are made in `files`; their types are told from their bytes, as for any shared file.
std::vector<Route> routes(const SharedFiles& files) {
    // The paths are captured by value in the lambdas below, so files must outlive the loop that
    // calls items().
    const auto pdf = files.write("recipe.pdf", pdfBytes);
    // This file is seven bytes longer ("% more\n"), so its record reads pdfBytes.size() + 7 and
    // can be told apart from recipe.pdf.
    const auto otherPdf = files.write("other.pdf", pdfBytes + "% more\n");
    const auto thirdPdf = files.write("third.pdf", pdfBytes);
    const auto png = files.write("photo.png", pngBytes);
    // The left and right pictures add 4 and 6 bytes, so each picture's size in a record identifies
    // it.
    const auto left = files.write("left.png", pngBytes + "left");
    const auto right = files.write("right.png", pngBytes + "right!");
    // In these routes this file is never imported; on its own it gives noPage.
    const auto words = files.write("notes.txt", "plain words");
    // Records an image under the general public.image type, followed by its name and byte count.
    const auto asPng = [](const std::string& name, const std::string& bytes) {
        return "public.image " + name + " " + std::to_string(bytes.size());
    };
    return {
        {"no items", [] { return std::vector<import::SharedItem>{}; }, {}, noPage},
        {"a PDF wins over an image and a page, wherever it is",
         [=] {
             // The PDF comes last yet is the one documented, and the image and page make no calls.
             return std::vector{file(png), page("https://example.com/r", "complete"), file(pdf)};
         },
         {"document com.adobe.pdf recipe.pdf " + std::to_string(pdfBytes.size())},
         ready("from com.adobe.pdf")},
        {"an image wins over a page, as the general image type",
         [=] {
             return std::vector{page("https://example.com/r", "complete"), file(png)};
         },
         {"document " + asPng("photo.png", pngBytes)},
         ready("from public.image")},
        {"a file that cannot be read is passed over for the next file",
         [=] {
             return std::vector{file("/nonexistent/recipe.pdf"), file(png)};
         },
         {"document " + asPng("photo.png", pngBytes)},
         ready("from public.image")},
        {"several pictures are the pages of one document, in the order shared",
         [=] {
             // Every picture becomes one document call, in shared order and joined by ", ". The
             // page and the text file in between are dropped.
             return std::vector{file(right), page("https://example.com/r", "complete"), file(words),
                                file(left), file(png)};
         },
         {"document " + asPng("right.png", pngBytes + "right!") + ", " +
          asPng("left.png", pngBytes + "left") + ", " + asPng("photo.png", pngBytes)},
         ready("from public.image")},
        {"a picture that cannot be read is left out of the pages",
         [=] {
             // The missing middle file is skipped, and the other two stay in order.
             return std::vector{file(left), file("/nonexistent/middle.png"), file(right)};
         },
         {"document " + asPng("left.png", pngBytes + "left") + ", " +
          asPng("right.png", pngBytes + "right!")},
         ready("from public.image")},
        {"a PDF shared with pictures is read alone",
         [=] {
             // With a PDF among pictures, only the PDF is recorded.
             return std::vector{file(left), file(pdf), file(right)};
         },
         {"document com.adobe.pdf recipe.pdf " + std::to_string(pdfBytes.size())},
         ready("from com.adobe.pdf")},
        {"of several PDFs the first is read, and the sheet says which",
         [=] {
             // Three readable PDFs: the first in shared order is other.pdf, hence its longer size
             // and a notice naming it and the count.
             return std::vector{file(png), file(otherPdf), file(pdf), file(thirdPdf)};
         },
         {"document com.adobe.pdf other.pdf " + std::to_string(pdfBytes.size() + 7)},
         ready("from com.adobe.pdf", false, "Reading the first of 3 PDFs: other.pdf.")},
        {"a PDF that cannot be read is not counted among them",
         [=] {
             // The missing PDF is not counted, so the notice says 2 and names recipe.pdf.
             return std::vector{file("/nonexistent/gone.pdf"), file(pdf), file(otherPdf)};
         },
         {"document com.adobe.pdf recipe.pdf " + std::to_string(pdfBytes.size())},
         ready("from com.adobe.pdf", false, "Reading the first of 2 PDFs: recipe.pdf.")},
        {"an unreadable file is passed over",
         [] {
             // Unreadable, the file gives way to the link, which is fetched without being parsed.
             return std::vector{file("/nonexistent/recipe.pdf"), link("https://example.com/r")};
         },
         {"fetch https://example.com/r"},
         ready("fetched")},
        {"page with complete HTML: parsed, photo loaded, nothing downloaded",
         [] { return std::vector{page("https://example.com/r", "complete")}; },
         {"parse https://example.com/r complete", "loadImage"},
         ready("parsed", true)},
        {"page whose HTML gives an incomplete draft is downloaded",
         [] { return std::vector{page("https://example.com/r", "incomplete")}; },
         {"parse https://example.com/r incomplete", "fetch https://example.com/r"},
         ready("fetched")},
        {"page whose HTML gives no recipe is downloaded without a message",
         [] { return std::vector{page("https://example.com/r", "nothing")}; },
         {"parse https://example.com/r nothing", "fetch https://example.com/r"},
         ready("fetched")},
        {"download that fails shows its message",
         [] { return std::vector{page("https://example.com/missing", "nothing")}; },
         {"parse https://example.com/missing nothing", "fetch https://example.com/missing"},
         failed("The server answered with HTTP status 404.")},
        {"a page without an address falls through to a web address",
         [] {
             // With an empty address the page's HTML is never parsed, and the next item is fetched
             // instead.
             return std::vector{page("", "complete"), link("https://example.com/other")};
         },
         {"fetch https://example.com/other"},
         ready("fetched")},
        {"a url that does not parse gives no address",
         [] { return std::vector{page("not an address", "complete")}; },
         {},
         noPage},
        {"a file address is not a web page",
         [] { return std::vector{link("file:///etc/passwd")}; },
         {},
         noPage},
        {"a page at a local address is not a web page, whatever its HTML",
         [] { return std::vector{page("file:///home/cook/soup.html", "complete")}; },
         {},
         noPage},
        {"a page's address without a scheme is an https address",
         [] { return std::vector{page("www.example.com/r", "complete")}; },
         {"parse https://www.example.com/r complete", "loadImage"},
         ready("parsed", true)},
        {"a non-web address is passed over for a web one",
         [] {
             // The ftp address makes no call; the http one is fetched.
             return std::vector{link("ftp://example.com/r"), link("http://example.com/r")};
         },
         {"fetch http://example.com/r"},
         ready("fetched")},
        {"a file of an unknown kind is neither file nor page",
         [=] { return std::vector{file(words)}; },
         {},
         noPage},
        {"a page that a link named reaches public addresses only, and says it came by a link",
         [=] {
             return std::vector<import::SharedItem>{
                 import::SharedLink{model::ReceivedLink::read("cuvo://import?url=https%3A%2F%2F"
                                                              "example.com%2Fr")}};
         },
         {"fetch public https://example.com/r"},
         ready("fetched", false, import::ImportRun::linkNotice)},
        {"a link's page reaches the local network when the user allows it",
         [=] {
             // The second member set to true lets the fetch reach the local network, so the record
             // has no "public".
             return std::vector<import::SharedItem>{import::SharedLink{
                 model::ReceivedLink::read("cuvo://import?url=http%3A%2F%2Fkitchen.lan%2Fr"),
                 true}};
         },
         {"fetch http://kitchen.lan/r"},
         ready("fetched", false, import::ImportRun::linkNotice)},
        {"a draft that a link carried is shown as it came, before any file",
         [=] {
             // A draft carried inside a handoff link wins over the PDF shared before it, and the
             // importer is never called.
             return std::vector<import::SharedItem>{
                 file(pdf), import::SharedLink{model::ReceivedLink::read(
                                import::HandoffLink::link(RecordingImporter::draftTitled("Carried"))
                                    ->absoluteString())}};
         },
         {},
         ready("Carried", false, import::ImportRun::linkNotice)},
    };
}

} // namespace

// Each route gets a fresh call record, so records do not run on between routes. Calls are compared
// even when run throws.
TEST(ImportRun, PicksTheSharedItemAndTakesItsRoute) {
    SharedFiles files;
    for (const auto& route : routes(files)) {
        SCOPED_TRACE(route.name);
        auto calls = std::make_shared<RecordingImporter::Calls>();
        RecordingImporter importer(calls);
        std::optional<import::ImportedDraft> read;
        std::optional<std::string> failure;
        try {
            // items() is called here, inside the case, so each route builds its own items.
            read = import::ImportRun::run(route.items(), importer);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        EXPECT_EQ(calls->all(), route.calls);
        EXPECT_EQ(failure, route.outcome.failure);
        if (read) {
            EXPECT_EQ(read->draft.title, route.outcome.title);
            EXPECT_EQ(read->draft.imageData.has_value(), route.outcome.withPhoto);
            EXPECT_EQ(read->notice, route.outcome.notice);
        }
    }
}

// The command line names files to be read, whatever their kinds: one the importer does not take
// is refused, by name, before anything is read.
TEST(ImportRun, ADocumentOfFilesTheImporterDoesNotTakeIsRefusedFirst) {
    // The Document source is given its files directly, so the shared-item selection above is
    // bypassed.
    RecordingImporter importer;
    const document::DocumentFile pdf{pdfBytes, platform::UTType::pdf, "recipe.pdf"};
    const document::DocumentFile sheet{"a,b", platform::UTType::data, "prices.csv"};
    const struct Case {
        const char* name;
        std::vector<document::DocumentFile> files;
        std::string message;
    } cases[] = {
        {"one file",
         {sheet},
         "Cuvo can import recipes from web pages, PDFs, images and text files."},
        {"one of several", {pdf, sheet}, "prices.csv is neither a PDF, an image nor a text file."},
    };
    // A lone unacceptable file gets the general message. One among several is refused by its own
    // name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf([&] {
                      import::ImportRun::run(import::ImportSource::Document{c.files, {}}, importer);
                  }),
                  c.message);
    }
}

// Without the network, a page gives what its HTML gives: no download, no photo, and its error.
TEST(ImportRun, OfflineAPageGivesWhatItsHtmlGives) {
    auto calls = std::make_shared<RecordingImporter::Calls>();
    RecordingImporter importer(calls);
    // With network off, an incomplete draft is returned as parsed and no fetch is recorded. A page
    // giving nothing throws, where online it would be downloaded.
    const platform::Url address = *platform::Url::parse("https://example.com/r");
    const auto read = import::ImportRun::run(import::ImportSource::Page{address, "incomplete"},
                                             importer, {.network = false});
    EXPECT_EQ(read.draft.title, "parsed");
    EXPECT_THROW(import::ImportRun::run(import::ImportSource::Page{address, "nothing"}, importer,
                                        {.network = false}),
                 std::runtime_error);
    EXPECT_EQ(calls->all(), (std::vector<std::string>{"parse https://example.com/r incomplete",
                                                      "parse https://example.com/r nothing"}));
}

// A page of filler read as a recipe is no recipe: the run fails with a sentence, and nothing
// stores it.
TEST(ImportRun, ADraftLargerThanAnyRecipeFailsTheRun) {
    RecordingImporter importer;
    // The fetch returns one step over DraftBounds::maximumSteps. The expected message shows that
    // bound as 1000.
    importer.fetch = [](const platform::Url&) {
        auto draft = RecordingImporter::draftTitled("Filler");
        draft.steps.assign(model::DraftBounds::maximumSteps + 1,
                           model::RecipeStep(std::nullopt, {"Stir."}));
        return draft;
    };
    EXPECT_EQ(failureOf([&] {
                  import::ImportRun::run(std::vector<import::SharedItem>{link("https://e.org/x")},
                                         importer);
              }),
              "This is too large to be a recipe (1001 steps; a recipe holds at most 1000).");
}

TEST(ImportRun, ACancelledRunStopsBetweenSteps) {
    auto calls = std::make_shared<RecordingImporter::Calls>();
    RecordingImporter importer(calls);
    // The flag is set before run starts. Run throws Cancelled, and the empty record shows the
    // importer was never reached.
    std::atomic<bool> cancelled = true;
    platform::Cancellation::Scope scope(cancelled);
    EXPECT_THROW(import::ImportRun::run(
                     std::vector<import::SharedItem>{link("https://example.com/r")}, importer),
                 platform::Cancellation::Cancelled);
    EXPECT_EQ(calls->all(), std::vector<std::string>{});
}

// Large files are sparse: they take no room on disk, and the import must not read them.
TEST(ImportRun, TheSystemImporterSaysWhyASharedFileCannotBeRead) {
    SharedFiles files;
    // resize_file extends the file with a hole, so the file reports a large size without taking
    // room on disk.
    const auto sparse = [&](const std::string& name, const std::string& start,
                            std::uintmax_t size) {
        const std::string path = files.write(name, start);
        std::filesystem::resize_file(path, size);
        return path;
    };
    // Pictures go to the reader together: the first, blank, is read; the second is no picture.
    const auto blank = files.write(
        "first.png",
        testing_support::pngFile(testing_support::solidBitmap(320, 240, 255, 255, 255)));
    // Text with no image signature, named as a PNG.
    const auto broken = files.write("second.png", "not a picture at all");
    struct Case {
        const char* name;
        std::vector<import::SharedItem> items;
        std::string message;
    } cases[] = {
        {"a picture of several that does not decode",
         {file(blank), file(broken)},
         "The file “second.png” couldn’t be opened because it isn’t in the correct format."},
        {"a PDF too large to import",
         {file(sparse("big.pdf", "%PDF-1.7\n", 2'000'000'000)), file(blank)},
         "This file is too large to import (2.0 GB; the limit is 200 MB)."},
        {"zeros that their name calls a PDF",
         {file(sparse("zeros.pdf", "", 150'000'000))},
         "The file couldn’t be opened because it isn’t in the correct format."},
        {"a locked PDF",
         {file(testing_support::fixturePath("document/locked-with-password.pdf").string())},
         "This PDF is protected by a password."},
        {"text that is not UTF-8",
         {file(files.write("soup.txt", "Cr\xE8me de tomates"))},
         "The file couldn’t be read because its text isn’t in UTF-8."},
    };
    // A fresh StandardImporter for each case, so no case sees another's state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        import::StandardImporter importer;
        EXPECT_EQ(failureOf([&] { import::ImportRun::run(c.items, importer); }), c.message);
    }
}

TEST(ImportRun, TheSystemImporterReadsASharedTextFile) {
    import::StandardImporter importer;
    // The text file comes first and is imported; the page after it is not used.
    const auto ready = import::ImportRun::run(
        std::vector{file(testing_support::fixturePath("document/pancakes.md").string()),
                    page("https://example.com/r", "complete")},
        importer);
    EXPECT_EQ(ready.draft.title, "Buttermilk Pancakes");
    EXPECT_EQ(ready.draft.ingredients.size(), 5u);
    EXPECT_EQ(ready.draft.steps.size(), 3u);
}

// A page or file can write anything into a draft's texts, and a terminal reads control
// characters as commands: none reaches the draft, whose line breaks stay only in its summary and
// steps.
TEST(ImportRun, TheSystemImporterKeepsControlCharactersOutOfTheDraft) {
    // Raw ESC and BEL sit in the title; a numeric reference, C1 controls, CR LF, a tab and U+0085
    // are inside the JSON strings.
    const std::string html =
        "<html><head><title>Lemon &#27;[31mTart\x1b]0;owned\x07</title>"
        R"(<script type="application/ld+json">{"@type":"Recipe",)"
        R"("description":"Sharp.\r\nSweet.\u009b2J\u0007",)"
        R"("recipeIngredient":["3 \u001b[2Jlemons","150 g\tsugar\r\nfine"],)"
        R"("recipeInstructions":[{"@type":"HowToStep","text":"Bake\u0085the \u009b6nshell."}]})"
        "</script></head><body></body></html>";
    SharedFiles files;
    const auto text = files.write("soup.txt", "Soup\x1b[31m\nIngredients\n- 1 onion\x07\x7f\n"
                                              "\nMethod\n1. Chop \xc2\x9b"
                                              "6n the onion.\n");
    import::StandardImporter importer;
    const auto fromPage = import::ImportRun::run(
        import::ImportSource::Page{*platform::Url::parse("https://example.com/r"), html}, importer,
        {.network = false});
    // The parser reads raw control characters in markup as U+FFFD; a reference gives the
    // character itself.
    EXPECT_EQ(fromPage.draft.title, "Lemon [31mTart\uFFFD]0;owned\uFFFD");
    // CR LF became a single space, and the C1 control and BEL vanished, leaving "2J".
    EXPECT_EQ(fromPage.draft.summary, "Sharp. Sweet.2J");
    // The tab became a space, and CR LF split one ingredient into two.
    EXPECT_EQ(fromPage.draft.ingredients,
              (std::vector<std::string>{"3 [2Jlemons", "150 g sugar", "fine"}));
    ASSERT_EQ(fromPage.draft.steps.size(), 1u);
    // U+0085 split the step into two paragraphs, and the C1 control was dropped, leaving "6n".
    EXPECT_EQ(fromPage.draft.steps[0].paragraphs,
              (std::vector<std::string>{"Bake", "the 6nshell."}));

    const auto fromFile = import::ImportRun::run(std::vector{file(text)}, importer);
    // Only the ESC byte is removed; the printable "[31m" after it stays.
    EXPECT_EQ(fromFile.draft.title, "Soup[31m");
    // BEL and DEL are removed along with the "- " list marker.
    EXPECT_EQ(fromFile.draft.ingredients, std::vector<std::string>{"1 onion"});
    ASSERT_EQ(fromFile.draft.steps.size(), 1u);
    // The two bytes \xc2\x9b encode U+009B, which is dropped like the other C1 controls.
    EXPECT_EQ(fromFile.draft.steps[0].paragraphs, std::vector<std::string>{"Chop 6n the onion."});
}

// The user named a language model that is not there: the rules' draft is ready, with a notice
// that says why the model was left out.
TEST(ImportRun, TheSystemImporterTellsWhyTheLanguageModelWasNotUsed) {
    // The PDF has ingredients and no method, so the model is asked. No server listens on
    // closedPort, so the connection fails and the notice quotes the error.
    SharedFiles files;
    // Ingredients but no method: the rules leave a gap that the model is asked to fill.
    const auto pdf = files.write(
        "pancakes.pdf", testing_support::pdfWith({testing_support::textPage(
                            {"Pancakes", "Ingredients", "2 cups flour", "1 cup milk"}, 16)}));
    import::StandardImporter importer(import::StandardImporter::optionsNaming(
        "http://127.0.0.1:" + std::to_string(testing_support::closedPort()) + "/v1"));
    const auto ready = import::ImportRun::run(std::vector{file(pdf)}, importer);
    EXPECT_EQ(ready.draft.title, "Pancakes");
    EXPECT_EQ(ready.draft.ingredients.size(), 2u);
    EXPECT_EQ(ready.notice, "The language model couldn’t be used (Couldn’t connect to the "
                            "server), so the recipe was read by the rules alone.");
}

// A document of several recipes: every recipe when asked for all of them, in the document's
// order; the one draft of today otherwise. A page gives its one draft either way.
TEST(ImportRun, EveryRecipeOfADocumentWhenAskedForAll) {
    import::StandardImporter importer;
    const auto text = file(testing_support::fixturePath("document/three-recipes.txt").string());
    // runAll gives one draft per recipe, in the file's order.
    const auto all = import::ImportRun::runAll(std::vector{text}, importer);
    std::vector<std::string> titles;
    for (const auto& read : all)
        titles.push_back(read.draft.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Pancakes", "Quick Tomato Sauce", "Lemon Drizzle Cake"}));

    // run gives the single draft, whose ingredients gather the lines of all three recipes.
    const auto one = import::ImportRun::run(std::vector{text}, importer);
    EXPECT_EQ(one.draft.title, "Pancakes");
    EXPECT_EQ(one.draft.ingredients.size(), 12u) << "the lines of all three, as before";

    RecordingImporter recording;
    // A link yields its one fetched draft, wrapped in a list of one.
    const auto page =
        import::ImportRun::runAll(std::vector{link("https://example.com/r")}, recording);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page.front().draft.title, "fetched");
}

// Each recipe of several is held to the bounds of one, and a document whose importer gives no
// recipe at all fails as a file without one.
TEST(ImportRun, EveryRecipeOfSeveralIsCheckedAsOne) {
    // Replaces the document path with a preset list of drafts, each without a notice.
    struct SeveralImporter : RecordingImporter {
        std::vector<model::RecipeDraft> drafts;
        std::vector<import::ImportedDraft>
        documentDrafts(std::span<const document::DocumentFile>) override {
            std::vector<import::ImportedDraft> result;
            for (const auto& draft : drafts)
                result.push_back({draft, std::nullopt});
            return result;
        }
    };
    SharedFiles files;
    const auto pdf = file(files.write("book.pdf", "%PDF-1.7\n"));
    SeveralImporter importer;
    // An empty list of drafts fails with the same error as a file with no recipe.
    EXPECT_EQ(failureOf([&] { import::ImportRun::runAll(std::vector{pdf}, importer); }),
              model::RecipeImportError::noRecipeFoundInFile().what());
    auto filler = RecordingImporter::draftTitled("Filler");
    filler.steps.assign(model::DraftBounds::maximumSteps + 1,
                        model::RecipeStep(std::nullopt, {"Stir."}));
    // One oversized draft fails the whole runAll, even though the draft before it is within
    // bounds.
    importer.drafts = {RecordingImporter::draftTitled("Soup"), filler};
    EXPECT_EQ(failureOf([&] { import::ImportRun::runAll(std::vector{pdf}, importer); }),
              "This is too large to be a recipe (1001 steps; a recipe holds at most 1000).");
}
