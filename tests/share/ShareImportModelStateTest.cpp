// The model's state table with the system's own importers, on pages and photos served on
// loopback and on files that the tests make.

#include "ShareTestSupport.h"
#include "cuvo/share/MainThread.h"
#include "cuvo/share/ShareImportModel.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace cuvo;

using namespace std::chrono_literals;
using share_testing::runUntil;
using testing_support::HttpReply;
using testing_support::LoopbackServer;

namespace {

// Builds a page whose JSON-LD block is a schema.org Recipe named Plum Cake, with two ingredients
// and the given photo address. Only withSteps adds the single HowToStep; without it, the draft
// read from the page has no steps.
std::string recipePage(const std::string& photoURL, bool withSteps) {
    return R"(<!doctype html><html><head><title>Plum Cake</title>
<script type="application/ld+json">{"@context":"https://schema.org","@type":"Recipe",
"name":"Plum Cake","image":")" +
           photoURL + R"(","recipeIngredient":["500 g plums","200 g flour"])" +
           (withSteps ? R"(,"recipeInstructions":[{"@type":"HowToStep","text":"Bake it."}])" : "") +
           "}</script></head><body></body></html>";
}

// The served photo: a JPEG of a 64 by 48 solid bitmap, the bytes behind /photo.jpg.
std::string photo() {
    return testing_support::jpegFile(testing_support::solidBitmap(64, 48, 200, 90, 40));
}

// One row of the state table: what is shared, and the phase and download count expected once
// loading ends. Each row sets exactly one of readyTitle and failedWith.
struct Row {
    const char* name;
    // Takes the running server, so that page addresses point at it.
    std::function<std::vector<import::SharedItem>(LoopbackServer&)> items;
    // What the phase must be: ready with this title, or failed with a message containing this.
    std::optional<std::string> readyTitle;
    // An empty string here matches any message, since finding an empty string returns 0; the row
    // then only checks that the message is not empty.
    std::optional<std::string> failedWith;
    bool withPhoto = false;
    // The page downloads the web importer made.
    std::size_t downloads = 0;
};

} // namespace

TEST(ShareImportModelStates, EveryRowOfTheStateTable) {
    LoopbackServer server;
    server.on("/photo.jpg", HttpReply::bytes(photo(), "image/jpeg"));
    server.on("/complete", HttpReply::html(recipePage(server.url("/photo.jpg"), true)));
    server.on("/gone", HttpReply::html("<h1>Gone</h1>", 404));

    // The example PDF lies in an examples folder three levels above the folder that fixture paths
    // point into.
    const auto examplePDF =
        testing_support::fixturePath("x").parent_path().parent_path().parent_path() / "examples" /
        "recipe.pdf";
    share_testing::SharedFiles files;
    // Starts like a PDF but holds nothing a reader can open.
    const auto brokenPDF = files.write("broken.pdf", "%PDF-1.7 but nothing else");
    std::vector<Row> rows = {
        {"a PDF: read into a draft, no page address",
         [examplePDF](LoopbackServer&) {
             // An address shared beside the file does not end up in the draft: the row expects no
             // sourceURL.
             return std::vector<import::SharedItem>{import::SharedFile{examplePDF.string()},
                                                    *platform::Url::parse("https://example.com/r")};
         },
         "", std::nullopt, true, 0},
        {"a file that is not what its type says fails with the reader's message",
         [brokenPDF](LoopbackServer&) {
             return std::vector<import::SharedItem>{import::SharedFile{brokenPDF}};
         },
         std::nullopt, "", false, 0},
        {"no file and no page address",
         [](LoopbackServer&) { return std::vector<import::SharedItem>{}; }, std::nullopt,
         "Couldn’t find a web page to import.", false, 0},
        {"page with HTML whose draft is complete: ready with its photo, nothing downloaded",
         [](LoopbackServer& s) {
             return std::vector<import::SharedItem>{
                 import::SharedPage{s.url("/complete"), recipePage(s.url("/photo.jpg"), true)}};
         },
         "Plum Cake", std::nullopt, true, 0},
        {"page with HTML whose draft has no steps: downloaded, ready",
         [](LoopbackServer& s) {
             return std::vector<import::SharedItem>{
                 import::SharedPage{s.url("/complete"), recipePage(s.url("/photo.jpg"), false)}};
         },
         "Plum Cake", std::nullopt, true, 1},
        {"page address only: downloaded, ready",
         [](LoopbackServer& s) { return std::vector<import::SharedItem>{s.address("/complete")}; },
         "Plum Cake", std::nullopt, true, 1},
        {"page whose download fails with 404",
         [](LoopbackServer& s) { return std::vector<import::SharedItem>{s.address("/gone")}; },
         std::nullopt, "404", false, 0},
    };

    // The application comes first, so the event loop that runUntil turns exists before the
    // main-thread object and the models.
    share_testing::application();
    share::QtMainThread mainThread;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The server keeps its request log across rows, so this row's downloads are the growth
        // from this count. The 404 row expects 0 because its request goes to /gone, not /complete.
        const auto before = server.requests("/complete").size();
        // A fresh model per row, so no phase carries over from the row before.
        share::ShareImportModel model(mainThread);
        model.load(row.items(server));
        // ASSERT ends the whole test at a row still importing after 60 seconds; the trace above
        // names that row.
        ASSERT_TRUE(runUntil([&] { return !model.isImporting(); }, 60s));
        if (row.readyTitle) {
            const auto* ready = std::get_if<share::ShareImportModel::Ready>(&model.phase());
            // The streamed message is evaluated only when the assertion fails, and shows why the
            // import failed.
            ASSERT_NE(ready, nullptr)
                << std::get<share::ShareImportModel::Failed>(model.phase()).message;
            // An empty readyTitle marks a file row: the title comes from the file, so only
            // non-emptiness is checked, and a file's draft carries no page address.
            if (row.readyTitle->empty()) { // a file: whatever its title, read from the file
                EXPECT_FALSE(ready->draft.title.empty());
                EXPECT_FALSE(ready->draft.sourceURL.has_value());
            } else {
                EXPECT_EQ(ready->draft.title, *row.readyTitle);
                EXPECT_TRUE(ready->draft.sourceURL.has_value()) << "a page's draft names it";
            }
            // Photo presence is compared for page rows only.
            if (!row.readyTitle->empty()) {
                EXPECT_EQ(ready->draft.imageData.has_value(), row.withPhoto);
            }
        } else {
            const auto* failed = std::get_if<share::ShareImportModel::Failed>(&model.phase());
            ASSERT_NE(failed, nullptr);
            EXPECT_FALSE(failed->message.empty());
            EXPECT_NE(failed->message.find(*row.failedWith), std::string::npos) << failed->message;
        }
        // Example: the page-address row starts from the count left by earlier rows and adds one
        // request for /complete.
        EXPECT_EQ(server.requests("/complete").size() - before, row.downloads);
    }
}
