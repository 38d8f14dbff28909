// A recipe draft from a web page. Parsing reads the page's JSON-LD recipe first (else its
// microdata recipe), then meta tags, the title element and the page's address for what the recipe
// leaves out; when ingredients or steps are still missing, the page's own text fills the gaps.
// Fetching downloads and parses, renders when that gives no complete recipe and a browser may do
// better, keeps the better draft and loads its photo.

#include "cuvo/web/RecipeImporter.h"

#include "Microdata.h"
#include "PageHead.h"
#include "PageImage.h"
#include "PageRecipe.h"
#include "PageText.h"
#include "StructuredRecipeData.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Cancellation.h"
#include "cuvo/platform/ChromiumBrowser.h"
#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/Http.h"
#include "cuvo/platform/PageEncoding.h"
#include "cuvo/platform/Text.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/structuring/RecipeTextParser.h"
#include "cuvo/web/RecipeImageLoader.h"
#include "cuvo/web/WebPageLoader.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace cuvo::web {

namespace RecipeImporter {

namespace {

using namespace std::string_view_literals;

constexpr auto leadingHostPrefix = "www."sv;

using StructuredRecipeData::member;

const std::string* lookup(const std::map<std::string, std::string>& table, const std::string& key) {
    auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

// A single-line text for the draft: cleaned, its lines joined by spaces.
std::string singleLine(std::string_view html) {
    std::string cleaned = PageText::fragmentText(html);
    std::replace(cleaned.begin(), cleaned.end(), '\n', ' ');
    return cleaned;
}

// The first entry with a letter in it ("4 servings" over "4"), else the first entry.
std::string yieldText(const std::vector<std::string>& entries) {
    for (const auto& entry : entries)
        if (platform::Text::containsLetter(entry))
            return entry;
    return entries.empty() ? std::string() : entries.front();
}

std::vector<std::string> ingredientLines(const std::vector<std::string>& entries) {
    std::vector<std::string> lines;
    for (const auto& entry : entries) {
        std::size_t start = 0;
        while (start <= entry.size()) {
            std::size_t end = entry.find('\n', start);
            if (end == std::string::npos)
                end = entry.size();
            if (end > start)
                lines.push_back(entry.substr(start, end - start));
            start = end + 1;
        }
    }
    return lines;
}

// The page is asked for as a desktop browser asks for it.
constexpr const char* pageAccept = "text/html,application/xhtml+xml";

// What the download gave: a draft, or why not and whether rendering may still give one.
struct Download {
    std::optional<model::RecipeDraft> draft;
    std::exception_ptr error;
    // The site answered with an HTTP error status: it may refuse downloaders and serve browsers.
    bool refused = false;
    // The address holds no page (a picture, a PDF): a browser shows it, but no recipe.
    bool notAPage = false;
};

// A picture or a PDF, told from its bytes (the body's own type, whatever the server calls it).
bool isDocumentFile(std::string_view body) {
    const platform::UTType type = platform::UTType::ofFile(body);
    return type.conforms(platform::UTType::image) || type.conforms(platform::UTType::pdf);
}

// One request and one parse. Transport errors (refused, unknown host, TLS, too many redirects,
// time-outs, other schemes) propagate unchanged: a browser at the same address meets them too.
Download download(const platform::Url& address, const FetchOptions& options) {
    platform::Http::GetOptions transfer;
    transfer.totalSeconds = options.downloadDeadlineSeconds;
    transfer.refuseLocalNetwork = options.refuseLocalNetwork;
    transfer.localNetworkRule = options.localNetworkRule;
    const platform::Http::Response response = platform::Http::get(
        address, {{"User-Agent", platform::Http::browserUserAgent}, {"Accept", pageAccept}},
        options.downloadTimeoutSeconds, transfer);
    Download result;
    if (response.status < 200 || response.status > 299) {
        result.error =
            std::make_exception_ptr(model::RecipeImportError::badResponse(response.status));
        result.refused = true;
        return result;
    }
    try {
        // Read in the encoding a browser would read it in: the header's charset, the page's own.
        result.draft =
            parse(platform::PageEncoding::textOf(response.body, response.contentType.value_or("")),
                  response.url);
    } catch (const model::RecipeImportError&) {
        result.error = std::current_exception();
        result.notAPage = isDocumentFile(response.body);
    }
    return result;
}

void tell(const FetchOptions& options, FetchStep step) {
    if (options.progress)
        options.progress(step);
}

model::RecipeDraft withPhoto(model::RecipeDraft draft, const FetchOptions& options) {
    if (draft.imageURL && !draft.imageData)
        tell(options, FetchStep::loadingPhoto);
    RecipeImageLoader::Options photo;
    photo.timeoutSeconds = options.photoTimeoutSeconds;
    photo.refuseLocalNetwork = options.refuseLocalNetwork;
    photo.localNetworkRule = options.localNetworkRule;
    RecipeImageLoader::loadImage(draft, photo);
    platform::Cancellation::throwIfRequested();
    return draft;
}

// The fields that a schema.org recipe object states.
void read(const platform::JsonObject& recipe, const platform::Url& pageURL,
          model::RecipeDraft& draft, std::string& titleCandidate, std::string& summaryCandidate) {
    titleCandidate = StructuredRecipeData::text(member(recipe, "name")).value_or(std::string());
    summaryCandidate =
        StructuredRecipeData::text(member(recipe, "description")).value_or(std::string());
    draft.author = StructuredRecipeData::people(member(recipe, "author"));
    draft.publisher = StructuredRecipeData::people(member(recipe, "publisher"));
    draft.imageURL = StructuredRecipeData::imageURL(member(recipe, "image"), pageURL);
    const platform::JsonValue* yield = member(recipe, "recipeYield");
    draft.yield = yieldText(StructuredRecipeData::list(yield ? yield : member(recipe, "yield")));
    draft.prepMinutes = StructuredRecipeData::minutes(member(recipe, "prepTime"));
    draft.cookMinutes = StructuredRecipeData::minutes(member(recipe, "cookTime"));
    draft.totalMinutes = StructuredRecipeData::minutes(member(recipe, "totalTime"));
    const platform::JsonValue* ingredients = member(recipe, "recipeIngredient");
    draft.ingredients = ingredientLines(
        StructuredRecipeData::list(ingredients ? ingredients : member(recipe, "ingredients")));
    draft.steps = StructuredRecipeData::steps(member(recipe, "recipeInstructions"));
}

// Letters and digits only, lower-cased: "Ambitious Kitchen", "ambitiouskitchen.com" and
// "AMBITIOUS-KITCHEN" begin alike.
std::string folded(std::string_view text) {
    std::string result;
    for (const char c : platform::Text::lowercased(text))
        if (std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80))
            result += c;
    return result;
}

// A page's title without the site's name after it ("Orange Chicken - Food.com"): the part after
// the last separator goes when it is the site's name or its host's.
std::string withoutSiteName(std::string title, const std::string* siteName,
                            const platform::Url& pageURL) {
    static constexpr std::string_view separators[] = {" | ",      " - ",  " \u2013 ",
                                                      " \u2014 ", " :: ", " \u00B7 "};
    std::string host = pageURL.host();
    if (host.starts_with(leadingHostPrefix))
        host.erase(0, leadingHostPrefix.size());
    const std::string site = folded(host.substr(0, host.find('.')));
    std::size_t cut = std::string::npos;
    std::size_t length = 0;
    for (const auto separator : separators) {
        const std::size_t at = title.rfind(separator);
        if (at != std::string::npos && at > 0 && (cut == std::string::npos || at > cut)) {
            cut = at;
            length = separator.size();
        }
    }
    if (cut == std::string::npos)
        return title;
    const std::string tail = folded(std::string_view(title).substr(cut + length));
    const bool isSite =
        (!site.empty() && site.size() >= 3 && tail.starts_with(site)) ||
        (siteName && folded(*siteName).size() >= 3 && tail.starts_with(folded(*siteName)));
    if (isSite)
        title.resize(cut);
    return title;
}

// A summary read from a page's text is its first paragraph, when that is short enough to be one.
constexpr std::size_t longestTextSummary = 600;

// What the page's own markup and text give fills only what the recipe data leave empty, and only
// where the page shows a recipe.
void fillFromText(model::RecipeDraft& draft, std::string& titleCandidate, std::string& mainHeading,
                  std::string& summaryCandidate, const platform::HtmlDocument::Node& document,
                  bool dataNameARecipe) {
    PageRecipe::Found found = PageRecipe::in(document, dataNameARecipe);
    if (found.isEmpty())
        return;
    if (titleCandidate.empty())
        titleCandidate = std::move(found.cardTitle);
    mainHeading = std::move(found.mainHeading);
    if (draft.ingredients.empty())
        draft.ingredients = std::move(found.ingredients);
    if (draft.steps.empty())
        draft.steps = std::move(found.steps);
    // The details around the recipe: its yield, times and byline, and the text before it.
    const model::RecipeDraft details =
        structuring::RecipeTextParser::parseStandaloneLines(PageText::lines(*found.holder));
    if (draft.yield.empty())
        draft.yield = details.yield;
    if (!draft.prepMinutes)
        draft.prepMinutes = details.prepMinutes;
    if (!draft.cookMinutes)
        draft.cookMinutes = details.cookMinutes;
    if (!draft.totalMinutes)
        draft.totalMinutes = details.totalMinutes;
    if (draft.author.empty())
        draft.author = details.author;
    if (summaryCandidate.empty()) {
        const std::string first = details.summary.substr(0, details.summary.find('\n'));
        if (first.size() <= longestTextSummary)
            summaryCandidate = first;
    }
}

} // namespace

std::map<std::string, std::string> metaTags(std::string_view html) {
    return PageHead::metaTags(platform::HtmlDocument::parse(html));
}

std::optional<std::string> pageTitle(std::string_view html) {
    return PageHead::title(platform::HtmlDocument::parse(html));
}

model::RecipeDraft parse(std::string_view html, const platform::Url& pageURL) {
    const platform::HtmlDocument::Node document = platform::HtmlDocument::parse(html);
    const auto meta = PageHead::metaTags(document);
    model::RecipeDraft draft;
    draft.sourceURL = pageURL;

    std::string titleCandidate;
    std::string mainHeading;
    std::string summaryCandidate;
    const auto objects = StructuredRecipeData::jsonLDObjects(document);
    const platform::JsonObject* recipe = nullptr;
    for (const auto& object : objects)
        if ((recipe = StructuredRecipeData::findRecipe(object)))
            break;
    std::vector<platform::JsonValue> items;
    if (!recipe) {
        items = Microdata::items(document);
        for (const auto& item : items)
            if ((recipe = StructuredRecipeData::findRecipe(item)))
                break;
    }
    if (recipe)
        read(*recipe, pageURL, draft, titleCandidate, summaryCandidate);
    if (summaryCandidate.empty()) {
        if (const auto* ogDescription = lookup(meta, "og:description"))
            summaryCandidate = *ogDescription;
        else if (const auto* description = lookup(meta, "description"))
            summaryCandidate = *description;
    }
    // The recipe shown on the page names it better than the page's title does.
    if (draft.ingredients.empty() || draft.steps.empty())
        fillFromText(draft, titleCandidate, mainHeading, summaryCandidate, document,
                     recipe != nullptr);
    // The heading over a recipe that the page shows names it better than the page's title.
    if (titleCandidate.empty())
        titleCandidate = std::move(mainHeading);
    if (titleCandidate.empty()) {
        if (const auto* ogTitle = lookup(meta, "og:title"))
            titleCandidate = *ogTitle;
        else
            titleCandidate = PageHead::title(document).value_or(std::string());
        titleCandidate =
            withoutSiteName(std::move(titleCandidate), lookup(meta, "og:site_name"), pageURL);
    }
    if (draft.publisher.empty())
        if (const auto* siteName = lookup(meta, "og:site_name"))
            draft.publisher = *siteName;
    if (!draft.imageURL)
        if (const auto* ogImage = lookup(meta, "og:image"))
            draft.imageURL = platform::Url::parse(*ogImage, pageURL);
    if (draft.publisher.empty()) {
        std::string host = pageURL.host();
        if (host.starts_with(leadingHostPrefix))
            host.erase(0, leadingHostPrefix.size());
        draft.publisher = host;
    }

    // The page's own address too: a page read from a file has no web address to keep.
    draft.dropAddressesNotHeld();
    draft.title = singleLine(titleCandidate);
    draft.summary = singleLine(summaryCandidate);
    if (draft.title.empty())
        throw model::RecipeImportError::noRecipeFound();
    return draft;
}

model::RecipeDraft fetchDraft(const platform::Url& address, const FetchOptions& options) {
    tell(options, FetchStep::downloading);
    Download downloaded;
    try {
        downloaded = download(address, options);
    } catch (const platform::Http::Error&) {
        platform::Cancellation::throwIfRequested();
        throw;
    }
    platform::Cancellation::throwIfRequested();
    std::optional<model::RecipeDraft>& best = downloaded.draft;
    if (best && best->isComplete())
        return withPhoto(std::move(*best), options);
    if (downloaded.notAPage)
        std::rethrow_exception(downloaded.error);

    // Scripts may build the recipe: render the requested address (not where the download ended).
    tell(options, FetchStep::rendering);
    // Told instead of what the download lacked when nothing came of the address: the rendering
    // reached for the user's own network, or no browser could run because this process is root.
    std::exception_ptr refusal;
    try {
        platform::ChromiumBrowserOptions rendering = options.browser;
        rendering.refuseLocalNetwork = options.refuseLocalNetwork;
        rendering.localNetworkRule = options.localNetworkRule;
        const WebPageLoader::RenderedPage page =
            WebPageLoader::html(address, options.renderTimeout, rendering);
        model::RecipeDraft rendered = parse(page.html, page.url);
        // Drafts are not merged. An incomplete rendering replaces neither a downloaded draft nor
        // the site's refusal: only a browser that is served the whole recipe outdoes those.
        if (rendered.isComplete() || (!best && !downloaded.refused))
            best = std::move(rendered);
    } catch (const platform::Cancellation::Cancelled&) {
        throw;
    } catch (const LocalNetworkRefused&) {
        refusal = std::current_exception();
    } catch (const platform::NoUnprivilegedBrowser&) {
        refusal = std::current_exception();
    } catch (const std::exception&) {
        // The rendering is only a second chance: its failures are not reported.
    }
    platform::Cancellation::throwIfRequested();
    if (best)
        return withPhoto(std::move(*best), options);
    std::rethrow_exception(refusal ? refusal : downloaded.error);
}

} // namespace RecipeImporter

} // namespace cuvo::web
