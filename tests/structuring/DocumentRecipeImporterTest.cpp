#include "cuvo/structuring/DocumentRecipeImporter.h"

#include "cuvo/document/CorruptFileError.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/ImageCodec.h"
#include "cuvo/platform/OpenAICompatibleModel.h"
#include "cuvo/structuring/GeneratedRecipe.h"
#include "structuring/SimplePdf.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace cuvo;

namespace {

std::string example(const std::string& name) {
    return testing_support::readFile(testing_support::fixturePath("../../examples/" + name));
}

structuring::DocumentRecipeImporter::Options withoutModel() {
    structuring::DocumentRecipeImporter::Options options;
    options.languageModel = nullptr;
    return options;
}

// A model double that answers with a fixed record and counts the requests.
class CannedModel final : public platform::LanguageModel {
public:
    explicit CannedModel(structuring::GeneratedRecipe answer) : answer_(std::move(answer)) {}
    void checkAvailable() const override {}
    platform::JsonValue respond(std::string_view, std::string_view,
                                const platform::GenerationSchema&, bool) const override {
        ++calls;
        return answer_.content();
    }
    mutable int calls = 0;

private:
    structuring::GeneratedRecipe answer_;
};

// Records the centre colour of every crop it is asked about, and fails like the default one.
class RecordingClassifier final : public platform::ImageClassifier {
public:
    std::vector<platform::ClassificationObservation>
    classify(const platform::Bitmap& image) const override {
        std::size_t o = image.offset(image.width / 2, image.height / 2);
        centres.push_back({image.pixels[o], image.pixels[o + 1], image.pixels[o + 2]});
        throw std::runtime_error("no classifier");
    }
    mutable std::vector<std::array<std::uint8_t, 3>> centres;
};

std::vector<std::string> paragraphsOf(const model::RecipeDraft& draft) {
    std::vector<std::string> paragraphs;
    for (const model::RecipeStep& step : draft.steps)
        for (const std::string& paragraph : step.paragraphs)
            paragraphs.push_back(paragraph);
    return paragraphs;
}

} // namespace

TEST(DocumentRecipeImporter, SupportsPDFThenImagesThenText) {
    EXPECT_EQ(structuring::DocumentRecipeImporter::supportedTypes(),
              (std::vector<platform::UTType>{platform::UTType::pdf, platform::UTType::image,
                                             platform::UTType::plainText}));
}

// Text files carry no layout: their headings and list marks take its place.
TEST(DocumentRecipeImporter, TextFilesBecomeDraftsFromTheirLines) {
    struct Case {
        const char* file;
        std::string title;
        std::string summary;
        std::vector<std::string> ingredients;
        std::vector<std::string> steps;
    } cases[] = {
        {"document/pancakes.md",
         "Buttermilk Pancakes",
         "Light, fluffy pancakes for a slow weekend breakfast, ready in under half an hour.",
         {"2 cups plain flour", "2 tablespoons sugar", "2 cups buttermilk", "2 eggs",
          "pinch of salt"},
         {"Whisk the flour, sugar and salt in a large bowl.",
          "Beat the buttermilk and eggs together, then stir them into the flour until just "
          "combined.",
          "Fry ladlefuls on a hot buttered pan until golden on both sides."}},
        {"document/tomato-soup.txt",
         "Tomato Soup",
         "",
         {"1 kg ripe tomatoes", "1 onion, chopped", "500 ml vegetable stock", "salt and pepper"},
         {"Soften the onion in a little oil.",
          "Add the tomatoes and the stock and simmer for 20 minutes.",
          "Blend until smooth and season to taste."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = testing_support::readFile(testing_support::fixturePath(c.file));
        const model::RecipeDraft draft = structuring::DocumentRecipeImporter::draft(
                                             text, platform::UTType::plainText, withoutModel())
                                             .draft;
        EXPECT_EQ(draft.title, c.title);
        EXPECT_EQ(draft.summary, c.summary);
        EXPECT_EQ(draft.ingredients, c.ingredients);
        EXPECT_EQ(paragraphsOf(draft), c.steps);
        EXPECT_EQ(draft.steps.size(), c.steps.size());
        EXPECT_FALSE(draft.imageData);
    }
}

TEST(DocumentRecipeImporter, ExampleDocumentsBecomeCompleteDraftsWithPhotos) {
    struct Case {
        const char* file;
        platform::UTType type;
        const char* title;
        std::size_t ingredients, steps;
    } cases[] = {
        {"recipe.pdf", platform::UTType::pdf, "Tomato Basil Pasta", 7, 4},
        {"screenshot.png", platform::UTType::png, "Lemon Ricotta Pancakes", 6, 3},
    };
    for (const Case& c : cases) {
        std::vector<structuring::DocumentRecipeImporter::Progress> progress;
        structuring::DocumentRecipeImporter::Options options = withoutModel();
        options.progress = [&](const structuring::DocumentRecipeImporter::Progress& step) {
            progress.push_back(step);
        };
        model::RecipeDraft draft =
            structuring::DocumentRecipeImporter::draft(example(c.file), c.type, options).draft;
        EXPECT_EQ(draft.title, c.title) << c.file;
        EXPECT_EQ(draft.ingredients.size(), c.ingredients) << c.file;
        EXPECT_EQ(draft.steps.size(), c.steps) << c.file;
        EXPECT_TRUE(draft.isComplete()) << c.file;
        ASSERT_TRUE(draft.imageData) << c.file;
        std::optional<platform::ImageCodec::Size> photo =
            platform::ImageCodec::headerSize(*draft.imageData);
        ASSERT_TRUE(photo) << c.file;
        EXPECT_GT(photo->width, 150) << c.file;
        EXPECT_LE(std::max(photo->width, photo->height), 1600) << c.file;
        EXPECT_FALSE(progress.empty()) << c.file;
    }
}

TEST(DocumentRecipeImporter, TheModelFillsOnlyWhatTheRulesLeaveEmpty) {
    using simple_pdf::Page;
    const std::vector<std::string> complete{
        "Pancakes",   "Ingredients", "2 cups flour",
        "1 cup milk", "Method",      "Whisk everything together until smooth."};
    const std::vector<std::string> ingredientsOnly{"Pancakes", "Ingredients", "2 cups flour",
                                                   "1 cup milk", "3 tablespoons melted butter"};
    const std::vector<std::string> untitled{"Ingredients", "2 cups flour", "1 cup milk",
                                            "3 tablespoons melted butter",
                                            "1 teaspoon baking powder"};
    structuring::GeneratedRecipe answer;
    answer.title = "Model Pancakes";
    answer.ingredients = {"1 cup milk"};
    answer.steps = {{{"Fry in a hot pan."}}};
    structuring::GeneratedRecipe untitledAnswer = answer;
    untitledAnswer.title = "";

    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::optional<structuring::GeneratedRecipe> model;
        int calls;
        std::string title;
        std::size_t ingredients;
        std::vector<std::string> steps;
    } cases[] = {
        {"rules find both: the model is not asked",
         complete,
         answer,
         0,
         "Pancakes",
         2,
         {"Whisk everything together until smooth."}},
        {"steps from the model; title and ingredients from the rules",
         ingredientsOnly,
         answer,
         1,
         "Pancakes",
         3,
         {"Fry in a hot pan."}},
        {"the model's title where the rules found none",
         untitled,
         answer,
         1,
         "Model Pancakes",
         4,
         {"Fry in a hot pan."}},
        {"no title anywhere",
         untitled,
         untitledAnswer,
         1,
         "Imported Recipe",
         4,
         {"Fry in a hot pan."}},
        {"no model", untitled, std::nullopt, 0, "Imported Recipe", 4, {}},
    };
    for (const Case& c : cases) {
        std::shared_ptr<CannedModel> model =
            c.model ? std::make_shared<CannedModel>(*c.model) : nullptr;
        structuring::DocumentRecipeImporter::Options options;
        options.languageModel = model;
        structuring::DocumentRecipeImporter::Result read =
            structuring::DocumentRecipeImporter::draft(
                simple_pdf::document({Page{c.lines, 20, std::nullopt}}), platform::UTType::pdf,
                options);
        const model::RecipeDraft& draft = read.draft;
        EXPECT_FALSE(read.languageModelFailure) << c.name;
        EXPECT_EQ(model ? model->calls : 0, c.calls) << c.name;
        EXPECT_EQ(draft.title, c.title) << c.name;
        EXPECT_EQ(draft.ingredients.size(), c.ingredients) << c.name;
        EXPECT_EQ(paragraphsOf(draft), c.steps) << c.name;
    }
}

// The user named a model that is not there: the rules' draft comes back with the reason beside
// it, and only when the model was needed.
TEST(DocumentRecipeImporter, AModelThatCannotBeUsedIsReportedBesideTheRulesDraft) {
    using simple_pdf::Page;
    const std::string port = std::to_string(testing_support::closedPort());
    structuring::DocumentRecipeImporter::Options options;
    options.languageModel =
        std::make_shared<platform::OpenAICompatibleModel>("http://127.0.0.1:" + port + "/v1", "");

    structuring::DocumentRecipeImporter::Result gaps = structuring::DocumentRecipeImporter::draft(
        simple_pdf::document(
            {Page{{"Pancakes", "Ingredients", "2 cups flour", "1 cup milk"}, 20, std::nullopt}}),
        platform::UTType::pdf, options);
    EXPECT_EQ(gaps.draft.title, "Pancakes");
    EXPECT_EQ(gaps.draft.ingredients.size(), 2u);
    ASSERT_TRUE(gaps.languageModelFailure);
    EXPECT_EQ(gaps.languageModelFailure->reason, "Couldn’t connect to the server.");
    EXPECT_NE(gaps.languageModelFailure->detail.find("port " + port), std::string::npos)
        << gaps.languageModelFailure->detail;

    structuring::DocumentRecipeImporter::Result complete =
        structuring::DocumentRecipeImporter::draft(
            simple_pdf::document({Page{{"Pancakes", "Ingredients", "2 cups flour", "1 cup milk",
                                        "Method", "Whisk everything together until smooth."},
                                       20,
                                       std::nullopt}}),
            platform::UTType::pdf, options);
    EXPECT_TRUE(complete.draft.isComplete());
    EXPECT_FALSE(complete.languageModelFailure) << "the model was not needed";
}

TEST(DocumentRecipeImporter, PhotoComesFromTheFirstPageThatHasOne) {
    using simple_pdf::Page;
    using simple_pdf::Photo;
    std::string pdf = simple_pdf::document({
        Page{{"Pancakes", "Ingredients", "2 cups flour", "1 cup milk", "Method",
              "Whisk everything together until smooth."},
             20,
             std::nullopt},
        Page{{"Serve warm with syrup and fresh berries."}, 20, Photo{60, 170, 60}},
        Page{{"Notes on keeping the pancakes for later."}, 20, Photo{200, 60, 50}},
    });
    RecordingClassifier classifier;
    structuring::DocumentRecipeImporter::Options options = withoutModel();
    options.classifier = &classifier;
    model::RecipeDraft draft =
        structuring::DocumentRecipeImporter::draft(pdf, platform::UTType::pdf, options).draft;
    ASSERT_TRUE(draft.imageData);
    // Page 2's photo is its first candidate (the whole page, with its one line of text, comes
    // next); nothing of the red photo on page 3 was examined.
    ASSERT_FALSE(classifier.centres.empty());
    EXPECT_GT(classifier.centres[0][1], classifier.centres[0][0]);
    for (const auto& centre : classifier.centres)
        EXPECT_FALSE(centre[0] > 150 && centre[1] < 120) << "a crop of page 3";
    std::optional<platform::Bitmap> photo = platform::ImageCodec::decode(*draft.imageData, 400);
    ASSERT_TRUE(photo);
    std::size_t o = photo->offset(photo->width / 2, photo->height / 2);
    EXPECT_GT(photo->pixels[o + 1], photo->pixels[o]);
}

TEST(DocumentRecipeImporter, DocumentsWithoutTextOrUnreadableFail) {
    std::string blank =
        testing_support::pngFile(testing_support::solidBitmap(400, 300, 250, 250, 250));
    try {
        structuring::DocumentRecipeImporter::draft(blank, platform::UTType::png, withoutModel());
        ADD_FAILURE() << "a blank image gave a draft";
    } catch (const model::RecipeImportError& error) {
        EXPECT_EQ(error.kind(), model::RecipeImportError::Kind::noTextFound);
    }
    EXPECT_THROW(structuring::DocumentRecipeImporter::draft("%PDF-1.4 broken",
                                                            platform::UTType::pdf, withoutModel()),
                 document::CorruptFileError);
    EXPECT_THROW(structuring::DocumentRecipeImporter::draft("not an image", platform::UTType::jpeg,
                                                            withoutModel()),
                 document::CorruptFileError);
}

TEST(DocumentRecipeImporter, PicturesOfFacingPagesMakeOneDraft) {
    using simple_pdf::Page;
    using simple_pdf::Photo;
    // Photos of a cookbook's facing pages: the ingredients on the left, the method and the dish on
    // the right. The left page is mostly text and offers no photo.
    const std::string left = testing_support::pagePicture(
        simple_pdf::document({Page{{"Pancakes", "Ingredients", "2 cups plain flour, sifted",
                                    "1 cup whole milk, warmed", "3 tablespoons melted butter",
                                    "1 teaspoon baking powder"},
                                   20,
                                   std::nullopt}}),
        1.5);
    const std::string right = testing_support::pagePicture(
        simple_pdf::document(
            {Page{{"Method", "Whisk everything together until smooth."}, 20, Photo{60, 170, 60}}}),
        1.5);
    const std::vector<document::DocumentFile> files{{left, platform::UTType::png, "left.png"},
                                                    {right, platform::UTType::png, "right.png"}};
    RecordingClassifier classifier;
    structuring::DocumentRecipeImporter::Options options = withoutModel();
    options.classifier = &classifier;
    std::vector<std::string> readingProgress;
    options.progress = [&](const structuring::DocumentRecipeImporter::Progress& at) {
        if (at.step == structuring::DocumentRecipeImporter::Progress::Step::reading)
            readingProgress.push_back(std::to_string(at.reading.page) + "/" +
                                      std::to_string(at.reading.pageCount));
    };
    model::RecipeDraft draft = structuring::DocumentRecipeImporter::draft(files, options).draft;

    EXPECT_EQ(draft.title, "Pancakes");
    EXPECT_EQ(draft.ingredients.size(), 4u);
    EXPECT_EQ(paragraphsOf(draft),
              std::vector<std::string>{"Whisk everything together until smooth."});
    EXPECT_EQ(readingProgress, (std::vector<std::string>{"1/2", "2/2"}));
    // The right page's photo was the first crop examined: the left page offered none.
    ASSERT_TRUE(draft.imageData);
    ASSERT_FALSE(classifier.centres.empty());
    EXPECT_GT(classifier.centres[0][1], classifier.centres[0][0] + 50);
    std::optional<platform::Bitmap> photo = platform::ImageCodec::decode(*draft.imageData, 400);
    ASSERT_TRUE(photo);
    std::size_t o = photo->offset(photo->width / 2, photo->height / 2);
    EXPECT_GT(photo->pixels[o + 1], photo->pixels[o] + 50);
}

namespace {

// A recipe as its document writes it.
struct ExpectedRecipe {
    std::string title;
    std::vector<std::string> ingredients;
    std::vector<std::string> steps; // one paragraph each
};

std::vector<std::string> stepTexts(const model::RecipeDraft& draft) {
    std::vector<std::string> texts;
    for (const model::RecipeStep& step : draft.steps) {
        std::string text;
        for (const std::string& paragraph : step.paragraphs)
            text += (text.empty() ? "" : " ") + paragraph;
        texts.push_back(text);
    }
    return texts;
}

const ExpectedRecipe leekSoup{
    "Leek and Potato Soup",
    {"2 tbsp butter", "3 leeks, sliced", "500 g floury potatoes, diced", "1.2 litres chicken stock",
     "100 ml double cream"},
    {"Melt the butter in a large pan and soften the leeks for ten minutes "
     "without letting them colour.",
     "Add the potatoes and the stock, bring to the boil and simmer until "
     "the potatoes are tender.",
     "Blend until smooth, stir in the cream and season with salt and "
     "pepper."}};
const ExpectedRecipe flatbreads{
    "Chickpea Flatbreads",
    {"200 g chickpea flour", "300 ml warm water", "1 tsp ground cumin", "3 tbsp olive oil"},
    {"Whisk the flour, water and cumin into a smooth batter and leave it to rest for half an "
     "hour.",
     "Heat a little oil in a frying pan and pour in a ladle of batter, tilting the pan to spread "
     "it.",
     "Cook for three minutes on each side until golden, then keep warm while you cook the rest."}};
const ExpectedRecipe ricePudding{
    "Baked Rice Pudding",
    {"100 g pudding rice", "50 g caster sugar", "1 litre whole milk", "1 bay leaf",
     "Freshly grated nutmeg"},
    {"Heat the oven to 150°C and butter a wide ovenproof dish.",
     "Stir the rice, sugar, milk and bay leaf together in the dish and grate nutmeg over the top.",
     "Bake for two hours, stirring once after the first half hour, until the rice is soft and a "
     "skin has formed."}};
const ExpectedRecipe fennelSalad{
    "Fennel and Orange Salad",
    {"1 large fennel bulb", "2 oranges", "1 handful black olives", "2 tbsp olive oil"},
    {"Slice the fennel as thinly as you can and spread it over a plate.",
     "Peel the oranges with a knife, cut them into rounds and lay them over the fennel.",
     "Scatter the olives, trickle over the oil and season just before serving."}};
const ExpectedRecipe lentilSalad{
    "Warm Lentil Salad",
    {"250 g green lentils", "1 red onion, finely chopped", "3 tbsp red wine vinegar",
     "100 g feta cheese"},
    {"Simmer the lentils in unsalted water for twenty minutes, until just tender.",
     "Drain them and toss at once with the onion and the vinegar so they soak it up.",
     "Crumble the feta over the warm lentils and serve with bread."}};
const ExpectedRecipe pancakes{
    "Pancakes",
    {"200 g plain flour", "2 eggs", "300 ml milk", "1 tbsp melted butter"},
    {"Whisk the flour, eggs and milk into a smooth batter.",
     "Rest the batter for ten minutes, then stir in the butter.",
     "Fry ladlefuls in a hot pan until golden on both sides."}};
const ExpectedRecipe tomatoSauce{
    "Quick Tomato Sauce",
    {"2 tbsp olive oil", "2 garlic cloves, sliced", "400 g tinned tomatoes"},
    {"Warm the garlic in the oil without letting it brown.",
     "Add the tomatoes and simmer for fifteen minutes, then season."}};
const ExpectedRecipe lemonCake{
    "Lemon Drizzle Cake",
    {"225 g butter, softened", "225 g caster sugar", "4 eggs", "225 g self-raising flour",
     "1 lemon, zested and juiced"},
    {"Beat the butter and sugar until pale, then beat in the eggs one at a time.",
     "Fold in the flour and the zest and bake in a lined tin at 180°C for 45 minutes.",
     "Pour the lemon juice mixed with sugar over the warm cake."}};

} // namespace

// Printed pages read back through the PDF engine, and a text file: every recipe with its own
// title, ingredients and steps, none of another's lines among them. A recipe whose method goes
// on over the page, and one whose ingredients and method come in parts, stay whole.
TEST(DocumentRecipeImporter, DocumentsOfSeveralRecipesGiveOneDraftEach) {
    struct Case {
        const char* file;
        platform::UTType type;
        std::vector<ExpectedRecipe> recipes;
    };
    const std::vector<Case> cases = {
        {"document/three-recipes.pdf", platform::UTType::pdf, {leekSoup, flatbreads, ricePudding}},
        {"document/two-recipes-side-by-side.pdf",
         platform::UTType::pdf,
         {fennelSalad, lentilSalad}},
        {"document/three-recipes.txt",
         platform::UTType::plainText,
         {pancakes, tomatoSauce, lemonCake}},
    };
    for (const Case& c : cases) {
        const std::string data = testing_support::readFile(testing_support::fixturePath(c.file));
        const document::DocumentFile file{data, c.type, c.file};
        const auto read =
            structuring::DocumentRecipeImporter::recipes(std::span(&file, 1), withoutModel());
        ASSERT_EQ(read.drafts.size(), c.recipes.size()) << c.file;
        for (std::size_t i = 0; i < c.recipes.size(); ++i) {
            const model::RecipeDraft& draft = read.drafts[i];
            EXPECT_EQ(draft.title, c.recipes[i].title) << c.file;
            EXPECT_EQ(draft.ingredients, c.recipes[i].ingredients) << c.file << " " << draft.title;
            EXPECT_EQ(stepTexts(draft), c.recipes[i].steps) << c.file << " " << draft.title;
        }
        // Without asking for every recipe, the document is one draft, as it always was.
        const auto one = structuring::DocumentRecipeImporter::draft(data, c.type, withoutModel());
        EXPECT_EQ(one.draft.title, c.recipes.front().title) << c.file;
    }

    const std::vector<std::pair<const char*, platform::UTType>> wholeRecipes = {
        {"document/two-page-recipe.pdf", platform::UTType::pdf},
        {"document/recipe-with-parts.md", platform::UTType::plainText},
        {"document/recipe-page.pdf", platform::UTType::pdf},
        {"document/two-column-page.pdf", platform::UTType::pdf},
        {"document/tomato-soup.txt", platform::UTType::plainText},
        {"document/pancakes.md", platform::UTType::plainText},
    };
    for (const auto& [name, type] : wholeRecipes) {
        const std::string data = testing_support::readFile(testing_support::fixturePath(name));
        const document::DocumentFile file{data, type, name};
        const auto all =
            structuring::DocumentRecipeImporter::recipes(std::span(&file, 1), withoutModel());
        const auto one = structuring::DocumentRecipeImporter::draft(data, type, withoutModel());
        ASSERT_EQ(all.drafts.size(), 1u) << name;
        EXPECT_EQ(all.drafts.front().title, one.draft.title) << name;
        EXPECT_EQ(all.drafts.front().ingredients, one.draft.ingredients) << name;
        EXPECT_EQ(stepTexts(all.drafts.front()), stepTexts(one.draft)) << name;
    }
}

// Each recipe of several gets the photo of its own page: the green one on the first recipe's
// page, the red one on the second's; a third recipe on a page without one gets neither.
TEST(DocumentRecipeImporter, EachRecipeOfSeveralGetsThePhotoOfItsOwnPage) {
    using simple_pdf::Page;
    using simple_pdf::Photo;
    const std::string pdf = simple_pdf::document({
        Page{{"Pancakes", "Ingredients", "2 cups flour", "Method", "Whisk it all together."},
             20,
             Photo{60, 170, 60}},
        Page{{"Soup", "Ingredients", "1 kg tomatoes", "Method", "Simmer the tomatoes."},
             20,
             Photo{200, 60, 50}},
        Page{{"Toast", "Ingredients", "2 slices bread", "Method", "Toast the bread."}, 20, {}},
    });
    RecordingClassifier classifier;
    structuring::DocumentRecipeImporter::Options options = withoutModel();
    options.classifier = &classifier;
    const document::DocumentFile file{pdf, platform::UTType::pdf, "recipes.pdf"};
    const auto read = structuring::DocumentRecipeImporter::recipes(std::span(&file, 1), options);
    ASSERT_EQ(read.drafts.size(), 3u);
    const auto centre = [](const model::RecipeDraft& draft) -> std::array<std::uint8_t, 3> {
        std::optional<platform::Bitmap> photo = platform::ImageCodec::decode(*draft.imageData, 400);
        std::size_t o = photo->offset(photo->width / 2, photo->height / 2);
        return {photo->pixels[o], photo->pixels[o + 1], photo->pixels[o + 2]};
    };
    ASSERT_TRUE(read.drafts[0].imageData);
    EXPECT_GT(centre(read.drafts[0])[1], centre(read.drafts[0])[0]) << "green";
    ASSERT_TRUE(read.drafts[1].imageData);
    EXPECT_GT(centre(read.drafts[1])[0], centre(read.drafts[1])[1]) << "red";
    EXPECT_NE(read.drafts[2].imageData, read.drafts[0].imageData) << "no photo goes twice";
    EXPECT_NE(read.drafts[2].imageData, read.drafts[1].imageData) << "no photo goes twice";
}
