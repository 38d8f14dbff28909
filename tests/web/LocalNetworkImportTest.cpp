// Imports that refuse the user's own network (what an import that a web link started does):
// the download, the rendering and the photo. Loopback servers stand for the Internet and for the
// user's network, told apart by a rule that takes 127.0.0.1 for a public address.

#include "cuvo/platform/Http.h"
#include "cuvo/platform/NetworkAddress.h"
#include "cuvo/web/RecipeImageLoader.h"
#include "cuvo/web/RecipeImporter.h"
#include "cuvo/web/WebPageLoader.h"
#include "support/ImageFixtures.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

using namespace cuvo;

using namespace std::chrono_literals;
using namespace testing_support;

namespace {

bool localBut127001(const sockaddr& address) {
    return platform::NetworkAddress::text(address) != "127.0.0.1" &&
           platform::NetworkAddress::isLocalNetwork(address);
}

std::string sentence(const std::string& address) {
    return "Cuvo doesn't import from addresses on your own network (" + address + ").";
}

web::RecipeImporter::FetchOptions refusing(platform::NetworkAddress::Rule rule = {}) {
    web::RecipeImporter::FetchOptions options;
    options.downloadTimeoutSeconds = 2;
    options.renderTimeout = 10s;
    options.photoTimeoutSeconds = 2;
    options.refuseLocalNetwork = true;
    options.localNetworkRule = std::move(rule);
    return options;
}

std::string completePage(const std::string& name, const std::string& image) {
    return "<html><head><title>" + name +
           "</title><script type=\"application/ld+json\">"
           R"({"@context":"https://schema.org","@type":"Recipe","name":")" +
           name + R"(","image":")" + image +
           R"(","recipeIngredient":["1 onion","2 cups stock"],)"
           R"("recipeInstructions":[{"@type":"HowToStep","text":"Simmer."}]})"
           "</script></head><body></body></html>";
}

std::string photoBytes() {
    return jpegFile(solidBitmap(64, 48, 200, 120, 40));
}

} // namespace

TEST(LocalNetworkImport, AllowedByDefault) {
    EXPECT_FALSE(web::RecipeImporter::FetchOptions{}.refuseLocalNetwork);
    EXPECT_FALSE(platform::ChromiumBrowserOptions{}.refuseLocalNetwork);
    EXPECT_FALSE(web::RecipeImageLoader::Options{}.refuseLocalNetwork);
}

TEST(LocalNetworkImport, ARefusedPageFailsTheImportWithTheSentence) {
    LoopbackServer server;
    server.on("/soup", HttpReply::html(completePage("Soup", "/photo.jpg")));
    const std::string port = std::to_string(server.port());
    for (const std::string& url : {server.url("/soup"), "http://2130706433:" + port + "/soup",
                                   "http://127.1:" + port + "/soup"}) {
        SCOPED_TRACE(url);
        try {
            web::RecipeImporter::fetchDraft(*platform::Url::parse(url), refusing());
            ADD_FAILURE() << "imported";
        } catch (const platform::Http::Error& error) {
            EXPECT_EQ(error.reason(), platform::Http::Error::Reason::localNetwork);
            EXPECT_EQ(error.what(), sentence("127.0.0.1"));
        }
    }
    EXPECT_TRUE(server.requests().empty()) << "a refused page was asked for";
}

TEST(LocalNetworkImport, ARedirectIntoTheUsersNetworkFailsTheImport) {
    LoopbackServer site;
    LoopbackServer inside("127.0.0.2");
    inside.on("/soup", HttpReply::html(completePage("Soup", "/photo.jpg")));
    site.on("/soup", HttpReply::redirect(inside.url("/soup")));
    try {
        web::RecipeImporter::fetchDraft(site.address("/soup"), refusing(localBut127001));
        ADD_FAILURE() << "imported";
    } catch (const platform::Http::Error& error) {
        EXPECT_EQ(error.what(), sentence("127.0.0.2"));
    }
    EXPECT_TRUE(inside.requests().empty());
}

TEST(LocalNetworkImport, APhotoOnTheUsersNetworkIsNotLoaded) {
    LoopbackServer site;
    LoopbackServer inside("127.0.0.2");
    inside.on("/photo.jpg", HttpReply::bytes(photoBytes(), "image/jpeg"));
    site.on("/soup", HttpReply::html(completePage("Soup", inside.url("/photo.jpg"))));

    const model::RecipeDraft draft =
        web::RecipeImporter::fetchDraft(site.address("/soup"), refusing(localBut127001));
    EXPECT_EQ(draft.title, "Soup");
    EXPECT_TRUE(draft.isComplete());
    EXPECT_EQ(draft.imageURL, inside.address("/photo.jpg"));
    EXPECT_FALSE(draft.imageData);
    EXPECT_TRUE(inside.requests().empty()) << "the photo was asked for";

    // Allowed, the same photo is loaded.
    auto allowed = refusing();
    allowed.refuseLocalNetwork = false;
    EXPECT_TRUE(web::RecipeImporter::fetchDraft(site.address("/soup"), allowed).imageData);
    EXPECT_EQ(inside.requests("/photo.jpg").size(), 1u);
}

TEST(LocalNetworkImport, ThePhotoLoaderRefusesTheUsersNetworkWhenTold) {
    LoopbackServer server;
    server.on("/photo.jpg", HttpReply::bytes(photoBytes(), "image/jpeg"));
    model::RecipeDraft draft;
    draft.title = "Soup";
    draft.imageURL = server.address("/photo.jpg");
    web::RecipeImageLoader::Options options;
    options.timeoutSeconds = 2;
    options.refuseLocalNetwork = true;
    web::RecipeImageLoader::loadImage(draft, options);
    EXPECT_FALSE(draft.imageData);
    EXPECT_TRUE(server.requests().empty());

    options.refuseLocalNetwork = false;
    web::RecipeImageLoader::loadImage(draft, options);
    EXPECT_TRUE(draft.imageData);
}

TEST(LocalNetworkImport, TheRendererRefusesAPageOnTheUsersNetwork) {
    LoopbackServer server;
    server.on("/soup", HttpReply::html(completePage("Soup", "/photo.jpg")));
    platform::ChromiumBrowserOptions options;
    options.refuseLocalNetwork = true;
    try {
        web::WebPageLoader::html(server.address("/soup"), 10s, options);
        ADD_FAILURE() << "rendered";
    } catch (const web::LocalNetworkRefused& refusal) {
        EXPECT_EQ(refusal.what(), sentence("127.0.0.1"));
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(LocalNetworkImport, APageWhoseScriptReachesIntoTheUsersNetworkFailsTheImport) {
    // The download gives no recipe (no title); the rendering's script navigates to the router.
    LoopbackServer site;
    LoopbackServer inside("127.0.0.2");
    inside.on("/router", HttpReply::html(completePage("Router", "/photo.jpg")));
    site.on("/page", HttpReply::html("<script>setTimeout(() => location = '" +
                                     inside.url("/router") + "', 100);</script>"));
    try {
        web::RecipeImporter::fetchDraft(site.address("/page"), refusing(localBut127001));
        ADD_FAILURE() << "imported";
    } catch (const web::LocalNetworkRefused& refusal) {
        EXPECT_EQ(refusal.what(), sentence("127.0.0.2"));
    }
    EXPECT_TRUE(inside.requests().empty());
    EXPECT_EQ(site.requests("/page").size(), 2u) << "downloaded, then rendered";
}

TEST(LocalNetworkImport, SubresourcesOnTheUsersNetworkFailWhileThePageRenders) {
    // The recipe is built by a script that first asks the router; the request fails and the
    // recipe comes all the same.
    LoopbackServer site;
    LoopbackServer inside("127.0.0.2");
    inside.on("/data", HttpReply::html("{}"));
    const std::string recipe = R"({"@type":"Recipe","name":"Stew","recipeIngredient":["1 onion"],)"
                               R"("recipeInstructions":[{"@type":"HowToStep","text":"Simmer."}]})";
    site.on("/stew",
            HttpReply::html("<html><head><title>Stew</title></head><body><script>"
                            "const add = () => { const s = document.createElement('script');"
                            "s.type = 'application/ld+json'; s.textContent = '" +
                            recipe +
                            "'; document.head.appendChild(s); };"
                            "fetch('" +
                            inside.url("/data") + "').then(add, add);</script></body></html>"));
    const model::RecipeDraft draft =
        web::RecipeImporter::fetchDraft(site.address("/stew"), refusing(localBut127001));
    EXPECT_EQ(draft.title, "Stew");
    EXPECT_TRUE(draft.isComplete());
    EXPECT_TRUE(inside.requests().empty());
}
