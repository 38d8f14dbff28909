/*
 * Tests how RecipeImageLoader::loadImage fills a draft's imageData from its imageURL, against a
 * LoopbackServer on the local machine. Each test builds a draft with draftWithImageAt, calls
 * loadImage with a one-second timeout, and then inspects the draft and, where it matters, the
 * requests the server recorded. The cases cover sending the Referer from sourceURL, re-encoding a
 * large photo as a smaller JPEG, skipping drafts with nothing to fetch, keeping a body that is not
 * an image, following a redirect, and leaving the draft without data when the transfer fails.
 */
#include "cuvo/web/RecipeImageLoader.h"

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/ImageCodec.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

using namespace cuvo;

using namespace testing_support;

namespace {

// Short enough for tests; the product waits 30 seconds.
constexpr double shortTimeout = 1;

// Builds a titled draft whose imageURL points at path on server. sourceURL is set to the page
// address unless pagePath is nullopt, which is how a draft without a page is made.
model::RecipeDraft draftWithImageAt(const LoopbackServer& server, const std::string& path,
                                    std::optional<std::string> pagePath = "/recipe?id=7") {
    model::RecipeDraft draft;
    draft.title = "Soup";
    draft.imageURL = server.address(path);
    if (pagePath)
        draft.sourceURL = server.address(*pagePath);
    return draft;
}

bool isJPEG(const std::string& bytes) {
    // rfind with start position 0 can only match at the very beginning, so this is a prefix test
    // on the first three bytes; an empty or shorter string gives false.
    return bytes.rfind("\xFF\xD8\xFF", 0) == 0;
}

} // namespace

TEST(RecipeImageLoader, SendsThePageAsRefererAndStoresAShrunkJPEG) {
    LoopbackServer server;
    // A 3000 × 2000 PNG, large enough that the loader is expected both to shrink it and to change
    // its format.
    const std::string photo = pngFile(splitBitmap(3000, 2000));
    const std::string page = server.url("/recipe?id=7");
    // Served only to the page that shows it.
    server.on("/photo.png", [&](const HttpRequest& request) {
        // Any other Referer, a missing one included, gets a 403 HTML body; a non-image body is
        // kept as it came, so the isJPEG check below fails unless the page address was sent.
        if (request.header("Referer") != page)
            return HttpReply::html("<h1>Forbidden</h1>", 403);
        return HttpReply::bytes(photo, "image/png");
    });

    model::RecipeDraft draft = draftWithImageAt(server, "/photo.png");
    web::RecipeImageLoader::loadImage(draft, shortTimeout);
    ASSERT_TRUE(draft.imageData);
    ASSERT_TRUE(isJPEG(*draft.imageData));
    auto size = platform::ImageCodec::headerSize(*draft.imageData);
    ASSERT_TRUE(size);
    // The expected size matches scaling the width from 3000 to 1600 and the height by the same
    // factor: 2000 × 1600 / 3000 ≈ 1066.7, rounded to 1067.
    EXPECT_EQ(size->width, 1600);
    EXPECT_EQ(size->height, 1067);

    // Exactly one request: the loader is expected neither to retry nor to fetch the photo twice.
    auto requests = server.requests("/photo.png");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].header("User-Agent")); // no browser identification for photos
}

TEST(RecipeImageLoader, SendsNoRefererWithoutASourceAddress) {
    LoopbackServer server;
    const std::string photo = jpegFile(splitBitmap(40, 30));
    server.on("/photo.jpg", HttpReply::bytes(photo, "image/jpeg"));

    model::RecipeDraft draft = draftWithImageAt(server, "/photo.jpg", std::nullopt);
    web::RecipeImageLoader::loadImage(draft, shortTimeout);
    ASSERT_TRUE(draft.imageData);
    EXPECT_TRUE(isJPEG(*draft.imageData));
    auto requests = server.requests("/photo.jpg");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].header("Referer"));
}

TEST(RecipeImageLoader, MakesNoRequestWithoutAddressOrWithDataAlreadyThere) {
    LoopbackServer server;
    server.on("/photo.jpg", HttpReply::bytes(jpegFile(splitBitmap(40, 30)), "image/jpeg"));

    model::RecipeDraft loaded = draftWithImageAt(server, "/photo.jpg");
    // A value that is not an image, so an unchanged result shows the loader leaves existing data
    // alone rather than checking or replacing it.
    loaded.imageData = "already here";
    web::RecipeImageLoader::loadImage(loaded, shortTimeout);
    EXPECT_EQ(loaded.imageData, "already here");

    model::RecipeDraft withoutAddress = draftWithImageAt(server, "/photo.jpg");
    withoutAddress.imageURL.reset();
    web::RecipeImageLoader::loadImage(withoutAddress, shortTimeout);
    EXPECT_FALSE(withoutAddress.imageData);

    // requests() without a path lists every request the server got; empty proves neither call
    // reached the network.
    EXPECT_TRUE(server.requests().empty());
}

TEST(RecipeImageLoader, KeepsABodyThatIsNotAnImageAsItCame) {
    LoopbackServer server;
    const std::string errorPage = "<html><body>Not found</body></html>";
    server.on("/photo.jpg", HttpReply::html(errorPage, 404));
    model::RecipeDraft draft = draftWithImageAt(server, "/photo.jpg");
    web::RecipeImageLoader::loadImage(draft, shortTimeout);
    // The 404 page is expected byte for byte in imageData: neither the status nor the failed
    // decode makes the loader drop or convert it.
    EXPECT_EQ(draft.imageData, errorPage);
}

TEST(RecipeImageLoader, FollowsARedirectToThePhoto) {
    LoopbackServer server;
    server.on("/photo.jpg", HttpReply::redirect("/cdn/photo.jpg"));
    server.on("/cdn/photo.jpg", HttpReply::bytes(jpegFile(splitBitmap(40, 30)), "image/jpeg"));
    model::RecipeDraft draft = draftWithImageAt(server, "/photo.jpg");
    web::RecipeImageLoader::loadImage(draft, shortTimeout);
    ASSERT_TRUE(draft.imageData);
    EXPECT_TRUE(isJPEG(*draft.imageData));
}

TEST(RecipeImageLoader, StaysWithoutPhotoWhenTheTransferFails) {
    LoopbackServer server;
    server.on("/silent.jpg", HttpReply::silent());
    // Three failing transfers: no reply at all, a redirect to a non-web scheme, and a body that
    // never ends, which only the one-second timeout can stop.
    server.on("/to-file.jpg", HttpReply::redirect("file:///etc/hostname"));
    server.on("/endless.jpg", HttpReply::endlessBody());
    for (const char* path : {"/silent.jpg", "/to-file.jpg", "/endless.jpg"}) {
        SCOPED_TRACE(path);
        model::RecipeDraft draft = draftWithImageAt(server, path);
        // A copy taken before the call lets the test show that a failure also leaves both
        // addresses as they were, not only imageData empty.
        const model::RecipeDraft before = draft;
        web::RecipeImageLoader::loadImage(draft, shortTimeout);
        EXPECT_FALSE(draft.imageData);
        EXPECT_EQ(draft.imageURL, before.imageURL);
        EXPECT_EQ(draft.sourceURL, before.sourceURL);
    }
}
