#pragma once

// Web page import: a recipe draft from a page's address (download, render when needed, photo),
// or from its HTML: its JSON-LD (else microdata) recipe data, meta tags, title and address, and
// its visible text where those leave ingredients or steps out.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/ChromiumBrowser.h"
#include "cuvo/platform/NetworkAddress.h"
#include "cuvo/platform/Url.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace cuvo::web {

namespace RecipeImporter {

// What fetchDraft is doing, for a progress display.
enum class FetchStep { downloading, rendering, loadingPhoto };

struct FetchOptions {
    // The system always uses these time-outs; tests pass shorter ones.
    double downloadTimeoutSeconds = 30;
    // The page's download in all, however steadily its data comes (platform::Http's bound).
    double downloadDeadlineSeconds = 60;
    std::chrono::steady_clock::duration renderTimeout = std::chrono::seconds(15);
    double photoTimeoutSeconds = 30;
    // The browser that renders the page.
    platform::ChromiumBrowserOptions browser;
    // Told before each step; runs on the importing thread. May be empty.
    std::function<void(FetchStep)> progress;
    // Refuses addresses on the user's own network (platform::NetworkAddress::isLocalNetwork),
    // judged on the addresses really connected to, on every redirect: for the download
    // (platform::Http::Error with reason `localNetwork`, whose what() is "Cuvo doesn't import
    // from addresses on your own network (192.168.77.1)."), for the rendering (every request of
    // the page) and for the photo (not loaded: the draft has none). For imports that a web link
    // started. Off by default: addresses that the user typed or shared may well be on their own
    // network.
    bool refuseLocalNetwork = false;
    // Which addresses count as the user's own network when they are refused; empty:
    // platform::NetworkAddress::isLocalNetwork. Tests only.
    platform::NetworkAddress::Rule localNetworkRule;
};

// Downloads the page, reads it in the encoding a browser would (platform::PageEncoding: the
// header's charset, the page's meta element, its bytes), parses it, renders it off-screen when the
// download gives no complete recipe, keeps the better draft and loads its photo. A rendering
// replaces the site's HTTP error only with a complete recipe. Nothing is rendered when the download
// failed on its way (refused, unknown host, TLS, too many redirects, a time-out, not http or https:
// a browser would fail the same way) or brought a picture or a PDF. Throws the download's error
// when neither way gives a draft (the rendering's refusal of the user's own network instead, a
// LocalNetworkRefused, when the rendering reached for it; platform::NoUnprivilegedBrowser when no
// browser could be started for it because this process is root: the user learns what would let the
// page be rendered), and Cancellation::Cancelled when the thread's cancellation flag is set.
model::RecipeDraft fetchDraft(const platform::Url& address, const FetchOptions& options = {});

// The draft that the page's HTML gives, `pageURL` being its address (the draft's source and the
// base of relative image addresses). What the recipe data state is kept as it is; the page's text
// fills only ingredients, steps, yield, times, author and summary that they leave empty. Throws
// RecipeImportError::noRecipeFound when no title can be found. `html` is UTF-8 text.
model::RecipeDraft parse(std::string_view html, const platform::Url& pageURL);

// Meta tags: lower-cased "property" (else "name") to the content with references decoded; the
// first tag of a key wins.
std::map<std::string, std::string> metaTags(std::string_view html);

// The cleaned text of the first title element; nothing when there is none.
std::optional<std::string> pageTitle(std::string_view html);

} // namespace RecipeImporter

} // namespace cuvo::web
