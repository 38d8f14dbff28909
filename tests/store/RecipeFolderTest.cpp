#include "cuvo/store/RecipeFolder.h"

#include "LocalTimeZone.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/ImageCodec.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/Process.h"
#include "cuvo/platform/UTType.h"
#include "support/ImageFixtures.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupport.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace cuvo;
using namespace std::chrono;
namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TemporaryFolder;

namespace {

model::RecipeDraft draft(const std::string& title, const std::string& summary = {}) {
    model::RecipeDraft result;
    result.title = title;
    result.summary = summary;
    result.ingredients = {"1 lemon"};
    result.steps = {model::RecipeStep(std::nullopt, {"Zest the lemon."})};
    return result;
}

// The names in a folder, sorted.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

platform::JsonValue recipeIn(const fs::path& folder) {
    auto json = platform::Json::parse(readFile(folder / "recipe.json"));
    EXPECT_TRUE(json && json->asObject()) << folder;
    return json ? *json : platform::JsonValue();
}

std::string stringAt(const platform::JsonValue& object, std::string_view key) {
    const auto* value = object.member(key);
    return value && value->asString() ? *value->asString() : "<missing>";
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::file_time_type fileTime(sys_seconds time) {
    return fs::file_time_type::clock::from_sys(time);
}

TEST(RecipeFolder, SavesOneFolderNamedAfterTheTitle) {
    store_testing::LocalTimeZone local(store_testing::centralEurope);
    TemporaryFolder folder("cuvo-store");
    const fs::path root = folder / "not/yet/Recipes";
    const store::RecipeFolder recipes(root);
    const auto created = sys_days(2026y / 12 / 16) + 16h + 5min;

    const store::SavedRecipe saved = recipes.save(draft("Lemon Tart", "Sharp."), created);

    EXPECT_EQ(saved.title, "Lemon Tart");
    EXPECT_EQ(saved.folder, root / "Lemon Tart");
    EXPECT_TRUE(saved.folder.is_absolute());
    EXPECT_EQ(saved.dateCreated, "2026-12-16T17:05:00+01:00");
    EXPECT_EQ(entries(root), std::vector<std::string>{"Lemon Tart"});
    EXPECT_EQ(entries(saved.folder), std::vector<std::string>{"recipe.json"});
    const auto recipe = recipeIn(saved.folder);
    EXPECT_EQ(stringAt(recipe, "name"), "Lemon Tart");
    EXPECT_EQ(stringAt(recipe, "description"), "Sharp.");
    EXPECT_EQ(stringAt(recipe, "dateCreated"), saved.dateCreated);
}

// A page with no recipe read as a draft has a title and nothing to cook: it is not stored.
TEST(RecipeFolder, ADraftWithNeitherIngredientsNorStepsIsNoRecipeAndWritesNothing) {
    TemporaryFolder folder("cuvo-store");
    model::RecipeDraft routerAdmin;
    routerAdmin.title = "Router admin";
    routerAdmin.summary = "Sign in to manage your home network.";
    try {
        store::RecipeFolder(folder.path()).save(routerAdmin);
        ADD_FAILURE() << "saved";
    } catch (const model::RecipeImportError& error) {
        EXPECT_STREQ(error.what(), "No recipe was found on this page.");
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // Either half of a recipe is still one to keep and fill in.
    model::RecipeDraft ingredientsOnly = routerAdmin;
    ingredientsOnly.title = "Spice Mix";
    ingredientsOnly.ingredients = {"1 tsp cumin"};
    model::RecipeDraft stepsOnly = routerAdmin;
    stepsOnly.title = "Toast";
    stepsOnly.steps = {model::RecipeStep(std::nullopt, {"Toast the bread."})};
    for (const auto& draft : {ingredientsOnly, stepsOnly})
        EXPECT_TRUE(
            fs::exists(store::RecipeFolder(folder.path()).save(draft).folder / "recipe.json"));
}

TEST(RecipeFolder, RootIsAbsolute) {
    const store::RecipeFolder recipes("some/where/../Recipes/");
    EXPECT_EQ(recipes.root(), fs::current_path() / "some/Recipes");
}

TEST(RecipeFolder, NeverReplacesAnExistingFolderOrFile) {
    TemporaryFolder folder("cuvo-store");
    const store::RecipeFolder recipes(folder.path());
    EXPECT_EQ(recipes.save(draft("Lemon Tart", "first")).folder, folder / "Lemon Tart");
    EXPECT_EQ(recipes.save(draft("Lemon Tart", "second")).folder, folder / "Lemon Tart (2)");
    EXPECT_EQ(recipes.save(draft("Lemon Tart", "third")).folder, folder / "Lemon Tart (3)");
    EXPECT_EQ(stringAt(recipeIn(folder / "Lemon Tart"), "description"), "first");
    EXPECT_EQ(stringAt(recipeIn(folder / "Lemon Tart (2)"), "description"), "second");

    // Names that something else holds: a file, a folder of another program, an empty folder.
    writeFile(folder / "Pie", "not a folder");
    writeFile(folder / "Pie (2)" / "notes.txt", "mine");
    fs::create_directory(folder / "Pie (3)");
    EXPECT_EQ(recipes.save(draft("Pie")).folder, folder / "Pie (4)");
    EXPECT_EQ(readFile(folder / "Pie"), "not a folder");
    EXPECT_EQ(entries(folder / "Pie (2)"), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(fs::is_empty(folder / "Pie (3)"));
}

TEST(RecipeFolder, SavesAtTheSameTimeGetFoldersOfTheirOwn) {
    TemporaryFolder folder("cuvo-store");
    const store::RecipeFolder recipes(folder.path());
    constexpr int threads = 2;
    constexpr int savesPerThread = 10;
    std::vector<std::thread> savers;
    std::atomic<int> failures = 0;
    for (int t = 0; t < threads; ++t)
        savers.emplace_back([&recipes, &failures, t] {
            for (int i = 0; i < savesPerThread; ++i)
                try {
                    recipes.save(draft("Soup", std::to_string(t) + "/" + std::to_string(i)));
                } catch (const store::SaveError&) {
                    ++failures;
                }
        });
    for (auto& saver : savers)
        saver.join();
    EXPECT_EQ(failures, 0);

    std::set<std::string> summaries;
    const auto names = entries(folder.path());
    EXPECT_EQ(names.size(), std::size_t(threads * savesPerThread));
    for (const auto& name : names)
        summaries.insert(stringAt(recipeIn(folder / name), "description"));
    EXPECT_EQ(summaries.size(), std::size_t(threads * savesPerThread));
}

TEST(RecipeFolder, HostileTitlesStayInsideTheRoot) {
    TemporaryFolder folder("cuvo-store");
    const fs::path root = folder / "Recipes";
    const store::RecipeFolder recipes(root);
    const char* titles[] = {"../../escape", "/",         "..", ".", "/etc/passwd", "a/../../b",
                            ".cuvo-save-x", "~/.bashrc", "",   "\n"};
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        const auto saved = recipes.save(draft(title));
        EXPECT_EQ(saved.folder.parent_path(), root);
        EXPECT_TRUE(fs::is_regular_file(saved.folder / "recipe.json"));
        EXPECT_EQ(stringAt(recipeIn(saved.folder), "name"), title);
    }
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"Recipes"});
    const auto names = entries(root);
    EXPECT_EQ(names.size(), std::size(titles));
    for (const auto& name : names)
        EXPECT_NE(name.front(), '.') << name;
}

TEST(RecipeFolder, UntitledRecipeIsCalledAfterItsFolder) {
    TemporaryFolder folder("cuvo-store");
    const store::RecipeFolder recipes(folder.path());
    EXPECT_EQ(recipes.save(draft(" ")).title, "Recipe");
    EXPECT_EQ(recipes.save(draft("")).title, "Recipe (2)");
}

// `jpeg` with the size its frame header declares made `width` × `height`: the bytes of a small
// file that claims a huge picture.
std::string declaringSize(std::string jpeg, int width, int height) {
    const std::size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

TEST(RecipeFolder, WritesThePhotoAsJPEG) {
    const std::string jpeg = testing_support::jpegFile(testing_support::photoBitmap(64, 48));
    const std::string huge =
        declaringSize(testing_support::jpegFile(testing_support::photoBitmap(8, 8)), 60000, 60000);
    const auto hugeSize = platform::ImageCodec::headerSize(huge);
    ASSERT_TRUE(hugeSize && hugeSize->width == 60000) << "the header declares the huge size";
    const std::string png = testing_support::pngFile(testing_support::splitBitmap(40, 30));
    const std::string gif = readFile(testing_support::fixturePath("images/split.gif"));
    const auto gifSize = platform::ImageCodec::headerSize(gif);
    ASSERT_TRUE(gifSize);
    struct PhotoCase {
        const char* name;
        std::string imageData;
        std::optional<std::string> sameBytes; // the photo must be exactly these bytes
        std::optional<std::pair<int, int>> size;
    };
    const PhotoCase cases[] = {
        {"JPEG as it is", jpeg, jpeg, std::pair(64, 48)},
        {"PNG re-encoded", png, {}, std::pair(40, 30)},
        {"GIF re-encoded", gif, {}, std::pair(gifSize->width, gifSize->height)},
        {"not a picture", "just some text", {}, {}},
        {"a JPEG's first bytes only", "\xFF\xD8\xFF\xE0 and then nothing", {}, {}},
        // Kept as it is, it would hand every reader of the folder a 3.6-gigapixel picture.
        {"a small JPEG declaring 60000 × 60000", huge, {}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder("cuvo-store");
        model::RecipeDraft withPhoto = draft("Pancakes");
        withPhoto.imageData = testCase.imageData;
        const auto saved = store::RecipeFolder(folder.path()).save(withPhoto);
        const fs::path photo = saved.folder / "full.jpg";
        const auto recipe = recipeIn(saved.folder);
        if (!testCase.size) {
            EXPECT_FALSE(fs::exists(photo));
            EXPECT_FALSE(recipe.member("image"));
            continue;
        }
        const std::string bytes = readFile(photo);
        EXPECT_EQ(platform::UTType::ofFile(bytes), platform::UTType::jpeg);
        const auto size = platform::ImageCodec::headerSize(bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(std::pair(size->width, size->height), *testCase.size);
        if (testCase.sameBytes) {
            EXPECT_EQ(bytes, *testCase.sameBytes);
        }
        EXPECT_EQ(stringAt(recipe, "image"), "full.jpg");
    }
}

TEST(RecipeFolder, ReadOnlyRootFailsWithASentenceAndLeavesNothing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TemporaryFolder folder("cuvo-store");
    const fs::path root = folder / "Recipes";
    fs::create_directory(root);
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
    try {
        store::RecipeFolder(root).save(draft("Lemon Tart"));
        FAIL() << "saved into a read-only folder";
    } catch (const store::SaveError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Couldn’t save the recipe: you have no permission to write in the folder " +
                      root.string() + ".");
    }
    EXPECT_TRUE(fs::is_empty(root));
}

TEST(RecipeFolder, RootThatIsAFileFailsWithASentence) {
    TemporaryFolder folder("cuvo-store");
    const fs::path root = folder / "Recipes";
    writeFile(root, "a file");
    try {
        store::RecipeFolder(root).save(draft("Lemon Tart"));
        FAIL() << "saved into a file";
    } catch (const store::SaveError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Couldn’t save the recipe: " + root.string() + " is not a folder.");
    }
    EXPECT_EQ(readFile(root), "a file");
}

// The child below runs with a limit on the size of the files it writes, a disk that fills up
// in the middle of the photo.
constexpr auto limitedRootVariable = "CUVO_STORE_TEST_LIMITED_ROOT";
constexpr rlim_t fileSizeLimit = 16 * 1024;

TEST(RecipeFolder, AFailedWriteLeavesNothingBehind) {
    TemporaryFolder folder("cuvo-store");
    const fs::path root = folder / "Recipes";
    fs::create_directory(root);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with("GTEST_OUTPUT="))
            environment.emplace_back(*entry);
    environment.push_back(std::string(limitedRootVariable) + "=" + root.string());
    platform::Process::Options options;
    options.arguments = {fs::read_symlink("/proc/self/exe").string(),
                         "--gtest_filter=RecipeFolderUnderAFileSizeLimit.*"};
    options.descriptors = {{1, 1}, {2, 2}};
    options.environment = environment;
    platform::Process child(options);
    const auto exit = child.waitUntil(platform::Process::Clock::now() + 60s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 0);
    EXPECT_TRUE(fs::is_empty(root)) << entries(root).front();
}

TEST(RecipeFolderUnderAFileSizeLimit, ThrowsAndRemovesItsTemporaryFolder) {
    const char* root = std::getenv(limitedRootVariable);
    if (!root)
        GTEST_SKIP() << "run by RecipeFolder.AFailedWriteLeavesNothingBehind in a child";
    // Past the limit a write fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = fileSizeLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);

    model::RecipeDraft withPhoto = draft("Lemon Tart");
    withPhoto.imageData = testing_support::jpegFile(testing_support::photoBitmap(400, 300));
    ASSERT_GT(withPhoto.imageData->size(), fileSizeLimit);
    try {
        store::RecipeFolder(root).save(withPhoto);
        FAIL() << "saved past the file size limit";
    } catch (const store::SaveError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Couldn’t save the recipe: the recipe's files are too large for the folder " +
                      std::string(root) + ".");
    }
    EXPECT_TRUE(fs::is_empty(root));
}

TEST(RecipeFolder, SaveRemovesOnlyTemporaryFoldersLeftLongAgo) {
    TemporaryFolder folder("cuvo-store");
    const auto now = system_clock::now();
    auto makeFolder = [&](const std::string& name, system_clock::duration age) {
        writeFile(folder / name / "recipe.json", "{}");
        fs::last_write_time(folder / name, fs::file_time_type::clock::from_sys(now - age));
    };
    makeFolder(".cuvo-save-ABANDONED", 25h);
    makeFolder(".cuvo-save-IN-PROGRESS", 1h);
    makeFolder(".stfolder", 48h);
    makeFolder("Old recipe", 48h);
    store::RecipeFolder(folder.path()).save(draft("New recipe"));
    EXPECT_EQ(entries(folder.path()),
              (std::vector<std::string>{".cuvo-save-IN-PROGRESS", ".stfolder", "New recipe",
                                        "Old recipe"}));
}

TEST(RecipeFolder, ListsRecipesNewestFirstAndSkipsWhatIsNoRecipe) {
    store_testing::LocalTimeZone local(store_testing::centralEurope);
    TemporaryFolder folder("cuvo-store");
    const fs::path& root = folder.path();
    const store::RecipeFolder recipes(root);
    recipes.save(draft("Saved last"), sys_days(2026y / 3 / 1));

    auto recipe = [&](const std::string& name, const std::string& json,
                      std::optional<sys_seconds> modified = {}) {
        writeFile(root / name / "recipe.json", json);
        if (modified)
            fs::last_write_time(root / name, fileTime(*modified));
    };
    // Later in time, though earlier as text.
    recipe("Early", R"({"name":"Early","dateCreated":"2026-01-01T10:00:00+05:00"})");
    recipe("Later", R"({"name":"Later","dateCreated":"2026-01-01T06:00:00+00:00"})");
    recipe("Undated folder", R"({"name":" "})", sys_days(2026y / 2 / 1));
    recipe("Tie older", R"({"name":"Tie older","dateCreated":"2025-06-01T00:00:00Z"})",
           sys_days(2025y / 6 / 2));
    recipe("Tie newer", R"({"name":"Tie newer","dateCreated":"2025-06-01T00:00:00Z"})",
           sys_days(2025y / 6 / 3));
    recipe("Foreign date", R"({"name":"Foreign date","dateCreated":"last Tuesday"})",
           sys_days(2020y / 1 / 1));
    // What is no recipe.
    recipe(".hidden", R"({"name":"Hidden"})");
    recipe(".cuvo-save-0000", R"({"name":"Interrupted"})");
    recipe("Bad JSON", "{\"name\":");
    recipe("Array", "[1, 2]");
    fs::create_directories(root / "Empty");
    fs::create_directories(root / "Folder as file" / "recipe.json");
    writeFile(root / "loose.json", R"({"name":"Loose"})");
    fs::create_directory_symlink(root / "Later", root / "Link");

    const auto listed = recipes.list();
    std::vector<std::tuple<std::string, fs::path, std::string>> actual;
    for (const auto& saved : listed)
        actual.emplace_back(saved.title, saved.folder, saved.dateCreated);
    const std::vector<std::tuple<std::string, fs::path, std::string>> expected{
        {"Saved last", root / "Saved last", "2026-03-01T01:00:00+01:00"},
        {"Undated folder", root / "Undated folder", ""},
        {"Later", root / "Later", "2026-01-01T06:00:00+00:00"},
        {"Early", root / "Early", "2026-01-01T10:00:00+05:00"},
        {"Tie newer", root / "Tie newer", "2025-06-01T00:00:00Z"},
        {"Tie older", root / "Tie older", "2025-06-01T00:00:00Z"},
        {"Foreign date", root / "Foreign date", "last Tuesday"},
    };
    EXPECT_EQ(actual, expected);
}

TEST(RecipeFolder, ListOfAMissingOrUnreadableRootIsEmpty) {
    TemporaryFolder folder("cuvo-store");
    EXPECT_TRUE(store::RecipeFolder(folder / "missing").list().empty());
    writeFile(folder / "file", "not a folder");
    EXPECT_TRUE(store::RecipeFolder(folder / "file").list().empty());
}

} // namespace
