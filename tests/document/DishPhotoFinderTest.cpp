#include "cuvo/document/DishPhotoFinder.h"

#include "cuvo/platform/ImageCodec.h"
#include "document/PageDrawing.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace cuvo;

using namespace page_drawing;

namespace {

// A classifier double: the test decides what each crop is, from the crop itself.
class ScriptedClassifier final : public platform::ImageClassifier {
public:
    using Script =
        std::function<std::vector<platform::ClassificationObservation>(const platform::Bitmap&)>;
    explicit ScriptedClassifier(Script script) : script_(std::move(script)) {}
    std::vector<platform::ClassificationObservation>
    classify(const platform::Bitmap& image) const override {
        crops.push_back({image.width, image.height});
        return script_(image);
    }
    mutable std::vector<platform::ImageCodec::Size> crops;

private:
    Script script_;
};

// The mean colour of a bitmap's centre pixel tells the test's drawn areas apart.
Colour centre(const platform::Bitmap& image) {
    std::size_t o = image.offset(image.width / 2, image.height / 2);
    return {image.pixels[o], image.pixels[o + 1], image.pixels[o + 2]};
}

// Photo-like areas on a page, each a flat tint with fine texture; `red` or `green` tell them apart.
constexpr Colour red{200, 60, 50};
constexpr Colour green{60, 170, 60};
constexpr Colour blue{50, 80, 200};

bool isTinted(const platform::Bitmap& image, Colour tint) {
    Colour c = centre(image);
    return std::abs(c.r - tint.r) < 70 && std::abs(c.g - tint.g) < 70 &&
           std::abs(c.b - tint.b) < 70;
}

// A 1024 × 1024 page: a large red area and a smaller green one, text lines between them.
struct Page {
    platform::Bitmap image;
    std::vector<platform::Rect> boxes;
};

Page twoPhotoPage() {
    Page page{paper(1024, 1024), {}};
    texture(page.image, 64, 64, 640, 400, red, 4, 1);    // larger
    texture(page.image, 64, 640, 400, 300, green, 4, 2); // smaller
    for (int y = 500; y < 600; y += 30) {
        textLine(page.image, 64, y, 800, 16);
        page.boxes.push_back(normalised(page.image, 64, y, 800, 16));
    }
    // Enough text that the whole page is not a candidate (coverage ≥ 0.03).
    page.boxes.push_back({0.8, 0.6, 0.15, 0.3});
    return page;
}

platform::ImageCodec::Size jpegSize(const std::optional<std::string>& jpeg) {
    if (!jpeg)
        return {};
    std::optional<platform::ImageCodec::Size> size = platform::ImageCodec::headerSize(*jpeg);
    return size ? *size : platform::ImageCodec::Size{};
}

std::optional<platform::Bitmap> decoded(const std::optional<std::string>& jpeg) {
    return jpeg ? platform::ImageCodec::decode(*jpeg, 4000) : std::nullopt;
}

} // namespace

TEST(DishPhoto, ScoresPickTheBestCropWithTheRulesForTiesAndThreshold) {
    struct Case {
        const char* name;
        float redFood, redPlate, greenFood, greenPlate;
        const char* tableware;
        std::optional<Colour> expected;
    } cases[] = {
        {"higher score wins", 0.4f, 0, 0.62f, 0.4f, "plate", green},
        {"tie keeps the first (larger) candidate", 0.5f, 0, 0.5f, 0, "plate", red},
        {"both below the threshold", 0.29f, 0, 0, 0.55f, "tableware", std::nullopt}, // 0.275
        {"food 0.2 and bowl 0.2 make exactly 0.3", 0, 0, 0.2f, 0.2f, "bowl", green},
    };
    Page page = twoPhotoPage();
    for (const Case& c : cases) {
        ScriptedClassifier classifier([&](const platform::Bitmap& crop) {
            bool isRed = isTinted(crop, red);
            float food = isRed ? c.redFood : c.greenFood;
            float plate = isRed ? c.redPlate : c.greenPlate;
            return std::vector<platform::ClassificationObservation>{
                {"pasta", food}, {c.tableware, plate}, {"dog", 0.99f}};
        });
        std::optional<std::string> photo =
            document::DishPhotoFinder::dishPhoto(page.image, page.boxes, classifier);
        EXPECT_EQ(classifier.crops.size(), 2u) << c.name;
        if (!c.expected) {
            EXPECT_FALSE(photo) << c.name;
            continue;
        }
        std::optional<platform::Bitmap> image = decoded(photo);
        ASSERT_TRUE(image) << c.name;
        EXPECT_TRUE(isTinted(*image, *c.expected)) << c.name;
    }
}

TEST(DishPhoto, LabelsAreMatchedExactly) {
    Page page = twoPhotoPage();
    // Near-misses of the labels count for nothing.
    ScriptedClassifier classifier([](const platform::Bitmap&) {
        return std::vector<platform::ClassificationObservation>{
            {"Food", 0.9f}, {"pasta ", 0.9f}, {"plates", 0.9f}};
    });
    EXPECT_FALSE(document::DishPhotoFinder::dishPhoto(page.image, page.boxes, classifier));
}

TEST(DishPhoto, FailingClassificationFallsBackOnTheFirstCrop) {
    Page page = twoPhotoPage();
    struct Case {
        const char* name;
        bool redFails, greenFails;
        float score; // for the crops that do not fail
        std::optional<Colour> expected;
    } cases[] = {
        {"every crop fails", true, true, 0, red},
        {"the first fails, the second scores too low", true, false, 0.1f, red},
        {"the second fails, the first scores too low", false, true, 0.1f, red},
        {"one fails, the other scores", true, false, 0.8f, green},
    };
    for (const Case& c : cases) {
        ScriptedClassifier classifier([&](const platform::Bitmap& crop) {
            bool isRed = isTinted(crop, red);
            if (isRed ? c.redFails : c.greenFails)
                throw std::runtime_error("no classifier");
            return std::vector<platform::ClassificationObservation>{{"food", c.score}};
        });
        std::optional<platform::Bitmap> image =
            decoded(document::DishPhotoFinder::dishPhoto(page.image, page.boxes, classifier));
        ASSERT_TRUE(image) << c.name;
        EXPECT_TRUE(isTinted(*image, *c.expected)) << c.name;
    }
}

TEST(DishPhoto, DefaultClassifierTakesTheLargestRegionTrimmedAndInset) {
    Page page = twoPhotoPage();
    std::optional<std::string> photo = document::DishPhotoFinder::dishPhoto(page.image, page.boxes);
    platform::ImageCodec::Size size = jpegSize(photo);
    // The red area is 640 × 400: the region is within a cell (16 pixels) of it at each edge, and
    // the inset takes 8 pixels at each edge.
    EXPECT_NEAR(size.width, 640 - 16, 40);
    EXPECT_NEAR(size.height, 400 - 16, 40);
    std::optional<platform::Bitmap> image = decoded(photo);
    ASSERT_TRUE(image);
    EXPECT_TRUE(isTinted(*image, red));
}

TEST(DishPhoto, WholePageIsACandidateOnlyWithLittleText) {
    // A plain page with one small text box, and no picture region.
    platform::Bitmap blank = paper(1280, 960, {235, 225, 200});
    struct Case {
        const char* name;
        std::vector<platform::Rect> boxes;
        std::size_t classified;
        bool photo;
    } cases[] = {
        {"no text", {}, 1, true},
        {"2% text", {{0.1, 0.1, 0.2, 0.1}}, 1, true},
        {"3% text", {{0.1, 0.1, 0.3, 0.1}}, 0, false},
    };
    for (const Case& c : cases) {
        ScriptedClassifier classifier([](const platform::Bitmap&) {
            return std::vector<platform::ClassificationObservation>{{"food", 0.2f}, {"bowl", 0.2f}};
        });
        std::optional<std::string> photo =
            document::DishPhotoFinder::dishPhoto(blank, c.boxes, classifier);
        EXPECT_EQ(classifier.crops.size(), c.classified) << c.name;
        EXPECT_EQ(photo.has_value(), c.photo) << c.name;
        if (c.photo && c.boxes.empty()) {
            // Inset by 1/128 on each side: 10 of 1280 and 7.5 of 960 pixels, taken out to whole
            // pixels.
            platform::ImageCodec::Size size = jpegSize(photo);
            EXPECT_EQ(size.width, 1260);
            EXPECT_EQ(size.height, 946); // 7.5 to 952.5 taken out to 7 to 953
        }
    }
}

TEST(DishPhoto, AtMostSixCandidatesAreExamined) {
    // Seven separate photo areas and no text: the whole page would be the eighth candidate.
    platform::Bitmap page = paper(1024, 1400);
    for (int i = 0; i < 7; ++i)
        texture(page, 64 + (i % 2) * 480, 64 + (i / 2) * 330, 400 - i * 8, 250, blue, 4, i + 1);
    ScriptedClassifier classifier([](const platform::Bitmap&) {
        return std::vector<platform::ClassificationObservation>{{"tableware", 0.1f}};
    });
    EXPECT_FALSE(document::DishPhotoFinder::dishPhoto(page, {}, classifier));
    EXPECT_EQ(classifier.crops.size(), 6u);
}

TEST(DishPhoto, LargeCropsAreShrunkTo1600Pixels) {
    platform::Bitmap page = paper(2560, 1920, {235, 225, 200});
    ScriptedClassifier classifier([](const platform::Bitmap&) {
        return std::vector<platform::ClassificationObservation>{{"food", 0.9f}};
    });
    platform::ImageCodec::Size size =
        jpegSize(document::DishPhotoFinder::dishPhoto(page, {}, classifier));
    // The inset page is 2520 × 1890.
    EXPECT_EQ(size.width, 1600);
    EXPECT_EQ(size.height, 1200);
}

TEST(DishPhoto, AllPhotoAndBlankPagesDoNotCrash) {
    platform::Bitmap allPhoto = paper(800, 1000);
    texture(allPhoto, 0, 0, 800, 1000, red, 3);
    EXPECT_TRUE(document::DishPhotoFinder::dishPhoto(allPhoto, {}));
    EXPECT_FALSE(document::DishPhotoFinder::dishPhoto(platform::Bitmap{}, {}));
    // Text boxes outside the page only.
    EXPECT_TRUE(
        document::DishPhotoFinder::dishPhoto(allPhoto, {{1.5, 1.5, 0.5, 0.5}, {-2, -2, 1, 1}}));
}
