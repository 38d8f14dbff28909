#include "cuvo/model/ImportLink.h"

#include "cuvo/document/ImageProcessing.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Base64.h"
#include "cuvo/platform/ImageCodec.h"
#include "cuvo/platform/Json.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using namespace cuvo;

using namespace testing_support;

namespace {

// The link's one query item, read back as a URL-components parser reads it.
std::string queryValue(const platform::Url& link, const std::string& name) {
    auto items = link.queryItems();
    // Every link checked here must hold exactly one query item. On an empty list the empty string
    // is returned, so callers still get a value after the failure is recorded.
    EXPECT_EQ(items.size(), 1u) << link.absoluteString();
    if (items.empty())
        return {};
    EXPECT_EQ(items[0].first, name);
    return items[0].second;
}

// The draft JSON that a draft link carries.
platform::JsonValue carriedJSON(const platform::Url& link) {
    EXPECT_EQ(link.scheme(), "cuvo");
    EXPECT_EQ(link.host(), "draft");
    auto json = platform::Base64::decode(queryValue(link, "json"));
    EXPECT_TRUE(json);
    // Parsing is skipped when the Base64 did not decode, so a bad link gives recorded failures
    // rather than a dereference of an empty optional.
    auto value = json ? platform::Json::parse(*json) : std::nullopt;
    EXPECT_TRUE(value && value->asObject());
    // On failure a default JsonValue is returned, so callers still have a value to inspect.
    return value ? *value : platform::JsonValue();
}

// The picture that travels in the link, if any.
std::optional<std::string> carriedPicture(const model::RecipeDraft& draft) {
    // ImageProcessing::reencodedJpeg is passed as the function that shrinks oversized pictures;
    // ReceivedLinkTest passes nullptr for small pictures instead.
    auto link = model::ImportLink::url(draft, document::ImageProcessing::reencodedJpeg);
    EXPECT_TRUE(link);
    if (!link)
        return std::nullopt;
    const platform::JsonValue json = carriedJSON(*link);
    const platform::JsonValue* data = json.member("imageData");
    // No imageData key means the link left the picture out, which is reported as nullopt.
    if (!data)
        return std::nullopt;
    EXPECT_TRUE(data->asString());
    return platform::Base64::decode(*data->asString());
}

model::RecipeDraft draftWithPicture(std::string picture) {
    model::RecipeDraft draft;
    draft.title = "Brown bread";
    draft.ingredients = {"500 g flour", "1 tsp salt"};
    draft.steps = {model::RecipeStep(std::nullopt, {"Mix.", "Bake."})};
    draft.imageData = std::move(picture);
    return draft;
}

// A JPEG padded with bytes after its end marker to exactly `size` bytes; decoders stop at the
// marker, so it still shows the bitmap.
std::string paddedJPEG(const platform::Bitmap& bitmap, std::size_t size) {
    std::string jpeg = jpegFile(bitmap);
    // If the encoded JPEG were already longer than size, resize would cut it; the check records
    // that case.
    EXPECT_LE(jpeg.size(), size);
    jpeg.resize(size, '\0');
    return jpeg;
}

} // namespace

TEST(ImportLink, ImportLinkReadsBackAsExactlyThePageAddress) {
    // Each address holds characters that mean something inside a query (?, &, =, +, %20, #, a
    // port). An exact read-back shows url() escapes them rather than letting them split or end the
    // query.
    for (const char* address : {
             "https://example.com/recipes/brown-bread",
             "https://example.com/recipe?id=12&lang=en&q=a=b",
             "https://example.com/a+b/?q=flour+water&x=%20y#method",
             "http://127.0.0.1:8080/p?next=/q?r=1&s=t",
         }) {
        SCOPED_TRACE(address);
        auto page = platform::Url::parse(address);
        ASSERT_TRUE(page);
        auto link = model::ImportLink::url(*page);
        ASSERT_TRUE(link);
        // rfind with start position 0 is a prefix test: it returns 0 only when the string begins
        // with the argument.
        EXPECT_EQ(link->absoluteString().rfind("cuvo://import?url=", 0), 0u);
        EXPECT_EQ(link->scheme(), "cuvo");
        EXPECT_EQ(link->host(), "import");
        EXPECT_EQ(queryValue(*link, "url"), page->absoluteString());
    }
}

TEST(ImportLink, DraftLinkCarriesTheDraftsJSON) {
    model::RecipeDraft draft = draftWithPicture("");
    // draftWithPicture("") sets imageData to an empty string; reset makes it no picture at all, so
    // the link must carry no imageData key.
    draft.imageData.reset();
    draft.summary = "Dense & dark: 100% rye? #no";
    draft.prepMinutes = 20;
    auto link = model::ImportLink::url(draft, document::ImageProcessing::reencodedJpeg);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->absoluteString().rfind("cuvo://draft?json=", 0), 0u);
    platform::JsonValue json = carriedJSON(*link);
    EXPECT_FALSE(json.member("imageData"));
    // The carried object is written and read again through RecipeJSON, so equality compares the
    // whole draft rather than raw JSON.
    auto readBack = model::RecipeJSON::read(platform::Json::write(json));
    ASSERT_TRUE(readBack);
    EXPECT_EQ(*readBack, draft);
}

TEST(ImportLink, PicturesUpTo150000BytesTravelAsTheyAre) {
    // Not even an image: small pictures are not looked at.
    const std::string picture(model::ImportLink::largestPictureAsIs, '\x7F');
    // Exactly largestPictureAsIs bytes arrive unchanged even though they are no image, so pictures
    // at the limit are passed through undecoded.
    EXPECT_EQ(carriedPicture(draftWithPicture(picture)), picture);

    // A real 1800 × 1200 JPEG padded to exactly 150000 bytes, the largest size still carried as
    // is.
    const std::string smallJPEG = paddedJPEG(splitBitmap(1800, 1200), 150'000);
    EXPECT_EQ(carriedPicture(draftWithPicture(smallJPEG)), smallJPEG);
}

TEST(ImportLink, LargerPicturesAreReencodedAt900PixelsOrDropped) {
    // One byte over the limit forces re-encoding. The 1800 × 1200 bitmap comes back as 900 × 600,
    // the same 3:2 shape.
    const model::RecipeDraft large = draftWithPicture(paddedJPEG(splitBitmap(1800, 1200), 150'001));
    auto picture = carriedPicture(large);
    ASSERT_TRUE(picture);
    // Every JPEG begins with FF D8 FF, so the carried picture is a freshly encoded JPEG.
    EXPECT_EQ(picture->rfind("\xFF\xD8\xFF", 0), 0u);
    EXPECT_LT(picture->size(), 150'001u);
    auto size = platform::ImageCodec::headerSize(*picture);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 900);
    EXPECT_EQ(size->height, 600);
    // The caller's draft keeps its own picture.
    EXPECT_EQ(large.imageData->size(), 150'001u);

    // Bytes that do not decode cannot be shrunk.
    EXPECT_FALSE(carriedPicture(draftWithPicture(std::string(200'000, 'x'))));
}

TEST(ImportLink, ReencodedPicturesOver250000BytesAreDropped) {
    // PNG is lossless, so the decoded bitmap and its re-encoding are known exactly.
    for (std::size_t reencodedSize : {model::ImportLink::largestReencodedPicture,
                                      model::ImportLink::largestReencodedPicture + 1}) {
        SCOPED_TRACE(reencodedSize);
        auto bitmap =
            bitmapWithJPEGSize(model::ImportLink::reencodedPictureMaxPixelSize, reencodedSize);
        ASSERT_TRUE(bitmap);
        const std::string png = pngFile(*bitmap);
        // The PNG must be larger than largestPictureAsIs so the re-encode path, not the as-is
        // path, is taken.
        ASSERT_GT(png.size(), model::ImportLink::largestPictureAsIs);
        auto picture = carriedPicture(draftWithPicture(png));
        // The kept case must carry exactly reencodedSize bytes, which ties the fixture's JPEG size
        // to the size the link measures.
        if (reencodedSize <= model::ImportLink::largestReencodedPicture) {
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->size(), reencodedSize);
        } else {
            EXPECT_FALSE(picture);
        }
    }
}
