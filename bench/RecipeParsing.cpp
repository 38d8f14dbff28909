// RecipeImporter::parse of a realistic 500 KB recipe page (goal: under 50 ms median; the page is
// parsed whole as browsers parse it, which the HTML5 parser does at about 25 MB/s): head with
// dozens of meta tags, styles and scripts, a long body of markup with inline scripts, and one
// JSON-LD recipe among the page's other structured data near the end.

#include "PageHead.h"
#include "StructuredRecipeData.h"
#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/Url.h"
#include "cuvo/web/RecipeImporter.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace cuvo;

namespace {

// The target size of the page. The body filler stops 12,000 bytes short of it, so the JSON-LD and
// footer land near the end, and small trailing scripts then top the page up to at least this size.
constexpr std::size_t pageBytes = 500'000;

// Builds 14 ingredient lines and 8 steps, separated by commas only between items. Ingredient i
// weighs i × 25 g, so i = 3 gives "75 g ingredient number 3, finely chopped &amp; divided".
std::string recipeJSON() {
    std::string ingredients;
    for (int i = 1; i <= 14; ++i) {
        if (i > 1)
            ingredients += ",";
        ingredients += "\"" + std::to_string(i * 25) + " g ingredient number " + std::to_string(i) +
                       ", finely chopped &amp; divided\"";
    }
    std::string steps;
    for (int i = 1; i <= 8; ++i) {
        if (i > 1)
            steps += ",";
        steps +=
            R"({"@type":"HowToStep","name":"Step )" + std::to_string(i) +
            R"(","text":"Heat the pan to 180&deg;C and stir the mixture for )" +
            std::to_string(i * 2) +
            R"( minutes until it thickens \u2014 don&#8217;t let it catch.<br>Season to taste.","url":"https://www.example.org/recipes/stew#step-)" +
            std::to_string(i) + "\"}";
    }
    // The Recipe is the fifth object in the @graph, after the organization, website, page and
    // breadcrumb objects, so the importer must pick it out by its @type. Its image list mixes a
    // relative ImageObject with an absolute string.
    return R"({"@context":"https://schema.org","@graph":[
        {"@type":"Organization","@id":"https://www.example.org/#org","name":"Example Kitchen",
         "logo":{"@type":"ImageObject","url":"https://www.example.org/logo.png"}},
        {"@type":"WebSite","@id":"https://www.example.org/#site","name":"Example Kitchen"},
        {"@type":"WebPage","@id":"https://www.example.org/recipes/stew","name":"Beef stew"},
        {"@type":"BreadcrumbList","itemListElement":[
            {"@type":"ListItem","position":1,"name":"Home","item":"https://www.example.org/"},
            {"@type":"ListItem","position":2,"name":"Recipes","item":"https://www.example.org/recipes"}]},
        {"@type":"Recipe","name":"Slow-cooked beef stew &amp; dumplings",
         "description":"<p>A rich, warming stew.</p><p>Perfect for Sundays.</p>",
         "author":[{"@type":"Person","name":"Ann Example"},{"@type":"Person","name":"Bo Sample"}],
         "publisher":{"@id":"https://www.example.org/#org","name":"Example Kitchen"},
         "image":[{"@type":"ImageObject","url":"/img/stew-16x9.jpg","width":1600,"height":900},
                  "https://www.example.org/img/stew-1x1.jpg"],
         "recipeYield":["6","6 servings"],"prepTime":"PT25M","cookTime":"PT2H30M","totalTime":"PT2H55M",
         "recipeCategory":"Main course","recipeCuisine":"British",
         "keywords":"stew, beef, dumplings, winter",
         "nutrition":{"@type":"NutritionInformation","calories":"540 kcal"},
         "aggregateRating":{"@type":"AggregateRating","ratingValue":4.7,"ratingCount":1289},
         "recipeIngredient":[)" +
           ingredients + R"(],
         "recipeInstructions":[)" +
           steps + R"(]}]})";
}

const std::string& page() {
    // The static lambda builds the page once, on first use. The timed loops therefore measure
    // parsing, not page building.
    static const std::string html = [] {
        std::string h = "<!DOCTYPE html><html lang=\"en-GB\"><head><meta charset=\"utf-8\">"
                        "<title>Slow-cooked beef stew &amp; dumplings | Example Kitchen</title>";
        // The 60 meta tags carry multi-byte UTF-8 text and an entity in their content.
        for (int i = 0; i < 60; ++i)
            h += "<meta name=\"site-tag-" + std::to_string(i) + "\" content=\"value " +
                 std::to_string(i) + " \xE2\x80\x93 caf\xC3\xA9 &amp; more\">\n";
        h += "<meta property=\"og:title\" content=\"Slow-cooked beef stew\">"
             "<meta property=\"og:description\" content=\"A rich, warming stew.\">"
             "<meta property=\"og:image\" content=\"https://www.example.org/img/stew.jpg\">"
             "<meta property=\"og:site_name\" content=\"Example Kitchen\">"
             "<meta name=\"twitter:card\" content=\"summary_large_image\">";
        for (int i = 0; i < 20; ++i)
            h += "<link rel=\"preload\" href=\"/static/chunk-" + std::to_string(i) +
                 ".js\" as=\"script\">\n";
        h += "<style>";
        // The check is on the whole page built so far, not on the style block alone. The
        // stylesheet therefore grows until everything up to here reaches 60,000 bytes.
        while (h.size() < 60'000)
            h += ".card-grid > .card:nth-child(3n+1) { margin: 0 auto; padding: 12px 16px; "
                 "font: 400 16px/1.5 'Helvetica Neue', sans-serif; color: #333; }\n";
        h += "</style>";
        for (int i = 0; i < 12; ++i) {
            h += "<script>window.__data_" + std::to_string(i) + " = {";
            // Each of the 12 scripts holds 100 keys whose values look like markup. Inside a script
            // these stay raw text, so the parser must not build elements from them.
            for (int j = 0; j < 100; ++j)
                h += "\"key" + std::to_string(j) + "\":\"<b>value</b> \\u00e9\",";
            h += "\"end\":true};</script>\n";
        }
        h += "<script async src=\"https://cdn.example.net/analytics.js\"></script></head><body>";
        h += "<header><nav><ul><li><a href=\"/\">Home</a></li><li><a href=\"/recipes\">Recipes"
             "</a></li></ul></nav></header><main>";
        // The size is checked before each card is appended, so the last card can overshoot the
        // 12,000-byte mark slightly.
        while (h.size() < pageBytes - 12'000)
            h +=
                "<div class=\"card\"><a href=\"/recipes/other\"><img src=\"/img/t.jpg\" "
                "alt=\"Other recipe\" loading=\"lazy\"><h3>Another cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                "e</h3></a><p>Whisk the eggs with sugar \xE2\x80\x94 about 3 minutes &middot; then "
                "fold in the cream.</p><script>dataLayer.push({event: 'impression'});</script>"
                "</div>\n";
        h += "<script type=\"application/ld+json\">" + recipeJSON() + "</script>";
        h += "</main><footer><p>&copy; Example Kitchen</p></footer>";
        // Same check-before-append, so the finished page ends a little over 500,000 bytes, plus
        // the closing tags.
        while (h.size() < pageBytes)
            h += "<script>/* trailing tag manager */ var t = 1;</script>\n";
        h += "</body></html>";
        return h;
    }();
    return html;
}

void BM_ParseRecipePage(benchmark::State& state) {
    // The URL is parsed once, outside the loop, so only RecipeImporter::parse is timed.
    const platform::Url pageURL = *platform::Url::parse("https://www.example.org/recipes/stew");
    for (auto _ : state)
        benchmark::DoNotOptimize(web::RecipeImporter::parse(page(), pageURL));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page().size()));
    state.counters["page_bytes"] = static_cast<double>(page().size());
}
// Ten repetitions, with only their aggregates shown, give the median that the 50 ms goal is judged
// by.
BENCHMARK(BM_ParseRecipePage)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->DisplayAggregatesOnly();

// The page's tree alone, and the readers over it.
void BM_ParseDocument(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::HtmlDocument::parse(page()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page().size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_MetaTags(benchmark::State& state) {
    // The document is parsed once, outside the timed loop, here and in the two benchmarks below.
    // Only the reader over the finished tree is measured.
    const auto document = platform::HtmlDocument::parse(page());
    for (auto _ : state)
        benchmark::DoNotOptimize(web::PageHead::metaTags(document));
}
BENCHMARK(BM_MetaTags)->Unit(benchmark::kMicrosecond);

void BM_PageTitle(benchmark::State& state) {
    const auto document = platform::HtmlDocument::parse(page());
    for (auto _ : state)
        benchmark::DoNotOptimize(web::PageHead::title(document));
}
BENCHMARK(BM_PageTitle)->Unit(benchmark::kMicrosecond);

void BM_JsonLDObjects(benchmark::State& state) {
    const auto document = platform::HtmlDocument::parse(page());
    for (auto _ : state)
        benchmark::DoNotOptimize(web::StructuredRecipeData::jsonLDObjects(document));
}
BENCHMARK(BM_JsonLDObjects)->Unit(benchmark::kMicrosecond);

} // namespace
