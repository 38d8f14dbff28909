#include "CuvoImportRun.h"
#include "cuvo/platform/Json.h"
#include "support/PdfWriter.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace cuvo;

namespace {

namespace fs = std::filesystem;

using CommandRun = testing_support::CuvoImportOutcome;

// Runs `cuvo-import lines` on a file holding `content`.
class LinesCommand : public testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() /
                     ("cuvo-lines-test-" + std::to_string(::getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    CommandRun run(const std::string& fileName, const std::string& content) {
        const fs::path file = directory_ / fileName;
        std::ofstream(file, std::ios::binary) << content;
        return testing_support::runCuvoImport({"lines", file.string()});
    }

    fs::path directory_;
};

} // namespace

TEST_F(LinesCommand, PrintsThePdfLinesAsAJsonArray) {
    using namespace testing_support;
    const CommandRun result =
        run("recipe.pdf", pdfWith({textPage({"Lemon Drizzle Loaf", "2 cups flour, sifted"}, 12)}));
    ASSERT_EQ(result.status, 0) << result.err;
    // Progress goes to a terminal only.
    EXPECT_EQ(result.err, "");
    const auto json = platform::Json::parse(result.out);
    ASSERT_TRUE(json);
    const platform::JsonArray* lines = json->asArray();
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    const platform::JsonValue& first = (*lines)[0];
    EXPECT_EQ(*first.member("text")->asString(), "Lemon Drizzle Loaf");
    EXPECT_EQ(*first.member("startsBlock")->asBool(), true);
    ASSERT_TRUE(first.member("relativeHeight")->asDouble());
    EXPECT_GT(*first.member("relativeHeight")->asDouble(), 0.5);
    EXPECT_EQ(*(*lines)[1].member("text")->asString(), "2 cups flour, sifted");
    EXPECT_EQ(*(*lines)[1].member("startsBlock")->asBool(), false);
}

TEST_F(LinesCommand, SeveralFilesGiveOneArrayOverAllTheirPages) {
    using namespace testing_support;
    const auto write = [&](const std::string& name, const std::string& content) {
        const fs::path file = directory_ / name;
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    };
    // Pages with text enough not to be read by text recognition.
    const std::vector<std::string> method{"Method", "Fry the batter in a hot pan until golden."};
    const std::vector<std::string> title{"Pancakes", "A quick breakfast for four hungry people."};
    const std::vector<std::string> ingredients{"Ingredients",
                                               "Two cups of plain flour and a cup of milk."};
    const std::string second = write("second.pdf", pdfWith({textPage(method)}));
    const std::string first = write("first.pdf", pdfWith({textPage(title), textPage(ingredients)}));
    const CommandRun result = testing_support::runCuvoImport({"lines", second, first});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = platform::Json::parse(result.out);
    ASSERT_TRUE(json && json->asArray());
    std::vector<std::string> texts;
    for (const platform::JsonValue& line : *json->asArray())
        texts.push_back(*line.member("text")->asString());
    std::vector<std::string> expected = method;
    expected.insert(expected.end(), title.begin(), title.end());
    expected.insert(expected.end(), ingredients.begin(), ingredients.end());
    EXPECT_EQ(texts, expected);
}

TEST_F(LinesCommand, ADocumentWithoutTextGivesAnEmptyArray) {
    const CommandRun result =
        run("blank.pdf", testing_support::pdfWith({testing_support::PdfPageContent{}}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "[]\n");
}

TEST_F(LinesCommand, AFileThatIsNoDocumentFailsWithTheMessage) {
    const CommandRun result = run("notes.html", "<p>Just a note, neither a PDF nor an image.</p>");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "cuvo-import: The file couldn’t be opened because it isn’t in the correct format.\n");
}
