// Every reader of outside input fed the shapes a hostile page, file or link takes, at 1 MB and
// 8 MB: many attributes, many itemprop names, deep nesting, one huge text node, a million
// entities, many JSON-LD blocks, long lines without breaks, many list items. Goals: each at most
// 1 s and 200 MB (peak_MB, the memory a run takes beyond its input) at 1 MB, and the 8 MB run at
// most about eight times the 1 MB one in time and memory: nothing grows faster than the input.
// Below them, HtmlDocument::parse alone on the shapes that cost its parser most, beside an
// ordinary page of the same size (goal: no shape over ten times it).

#include "cuvo/document/PlainTextLines.h"
#include "cuvo/model/ReceivedLink.h"
#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/Base64.h"
#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/LineWrap.h"
#include "cuvo/platform/PageEncoding.h"
#include "cuvo/platform/Url.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"
#include "cuvo/web/RecipeImporter.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>

using namespace cuvo;

namespace {

constexpr std::size_t megabyte = 1024 * 1024;

// Resident memory from /proc/self/status, in kilobytes: "VmRSS" now, "VmHWM" its peak.
std::size_t resident(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    std::size_t kilobytes = 0;
    while (status >> name) {
        if (name == field + ":") {
            status >> kilobytes;
            return kilobytes;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

// Runs `read` on `input` and reports the memory it took beyond what was resident before: freed
// memory goes back to the system and the peak is set back to now, so each run's peak is its own.
void measure(benchmark::State& state, const std::string& input,
             const std::function<void(const std::string&)>& read) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = resident("VmRSS");
    for (auto _ : state)
        read(input);
    state.counters["peak_MB"] = static_cast<double>(resident("VmHWM") - before) / 1024;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

std::string repeatedTo(std::size_t bytes, const std::string& unit, std::string start = "",
                       const std::string& end = "") {
    start.reserve(bytes + unit.size() + end.size());
    while (start.size() + end.size() < bytes)
        start += unit;
    return start + end;
}

// The shapes, each made to `bytes`.
const std::string recipeScript =
    R"(<script type="application/ld+json">{"@type":"Recipe","name":"Jam",)"
    R"("recipeIngredient":["1 kg plums"],"recipeInstructions":"Boil."}</script>)";

std::string manyAttributes(std::size_t bytes) {
    std::string page = "<p>before</p><div";
    for (int i = 0; page.size() < bytes; ++i)
        page += " a" + std::to_string(i) + "=1";
    return page + ">";
}
std::string manyItempropNames(std::size_t bytes) {
    std::string page = R"(<div itemscope itemtype="https://schema.org/Recipe"><p itemprop=")";
    for (int i = 0; page.size() < bytes / 2; ++i)
        page += "p" + std::to_string(i) + " ";
    return repeatedTo(bytes, "x", page + "\">", "</p></div>");
}
std::string nestedProperties(std::size_t bytes) {
    const std::string start = R"(<div itemscope itemtype="https://schema.org/Recipe">)" +
                              repeatedTo(200 * 18, "<div itemprop=a>");
    return repeatedTo(bytes, "x", start);
}
std::string hugeText(std::size_t bytes) {
    return repeatedTo(bytes, "word ", recipeScript + "<p>");
}
std::string entities(std::size_t bytes) {
    return repeatedTo(bytes, "&lt;", recipeScript + "<p>");
}
std::string entitiesInJsonLd(std::size_t bytes) {
    return repeatedTo(bytes, "&amp;lt;",
                      R"(<script type="application/ld+json">{"@type":"Recipe","name":"Jam",)"
                      R"("recipeIngredient":["1 kg plums"],"recipeInstructions":")",
                      "\"}</script>");
}
std::string jsonLdBlocks(std::size_t bytes) {
    return repeatedTo(bytes, recipeScript);
}
std::string longLine(std::size_t bytes) {
    return repeatedTo(bytes, "stir ", "<div class=\"recipe-instructions\"><p>", "</p></div>");
}
std::string listItems(std::size_t bytes) {
    return repeatedTo(bytes, "<li>1 cup flour</li>",
                      "<h2>Ingredients</h2><div class=\"recipe-ingredients\"><ul>",
                      "</ul></div><h2>Method</h2><ol><li>Mix.</li></ol>");
}

const platform::Url pageAddress = *platform::Url::parse("https://www.example.org/recipes/1");

void page(const std::string& html) {
    try {
        benchmark::DoNotOptimize(web::RecipeImporter::parse(html, pageAddress));
    } catch (const model::RecipeImportError&) {
    }
}
void pageBytes(const std::string& bytes) {
    benchmark::DoNotOptimize(platform::PageEncoding::textOf(bytes, "text/html"));
}

void textFile(const std::string& text) {
    structuring::DocumentRecipeImporter::Options options;
    options.languageModel = nullptr;
    try {
        benchmark::DoNotOptimize(
            structuring::DocumentRecipeImporter::draft(text, platform::UTType::plainText, options));
    } catch (const model::RecipeImportError&) {
    }
}
std::string textLongLine(std::size_t bytes) {
    return repeatedTo(bytes, "stir ", "Soup\nIngredients\n- 1 onion\nMethod\n1. ");
}
std::string textWord(std::size_t bytes) {
    return repeatedTo(bytes, "x", "Soup\n");
}
std::string textListItems(std::size_t bytes) {
    return repeatedTo(bytes, "- 1 cup flour\n", "Soup\nIngredients\n", "Method\n1. Mix.\n");
}
std::string textHeadings(std::size_t bytes) {
    return repeatedTo(bytes, "# Ingredients\n\n- 1 egg\n\n---\n");
}

void link(const std::string& text) {
    try {
        benchmark::DoNotOptimize(model::ReceivedLink::read(text));
    } catch (const model::ReceivedLink::Refused&) {
    }
}
std::string draftLink(const std::string& json) {
    return "cuvo://draft?json=" + platform::Base64::encode(json);
}
std::string linkIngredients(std::size_t bytes) {
    return draftLink(repeatedTo(bytes * 3 / 4, "\"1 cup flour\",",
                                R"({"title":"T","ingredients":[)", "\"1 egg\"],\"steps\":[]}"));
}
std::string linkEscapes(std::size_t bytes) {
    return draftLink(repeatedTo(bytes * 3 / 4, "\\u001b", R"({"title":")",
                                R"(","ingredients":["1 egg"],"steps":[]})"));
}
std::string linkNesting(std::size_t bytes) {
    return draftLink(repeatedTo(bytes * 3 / 4, "[", R"({"title":"T","ingredients":)"));
}

void wrap(const std::string& text) {
    benchmark::DoNotOptimize(platform::LineWrap::lines(text, 80));
}
std::string wrapWords(std::size_t bytes) {
    return repeatedTo(bytes, "stir ");
}
std::string wrapWord(std::size_t bytes) {
    return repeatedTo(bytes, "x");
}
std::string wrapLines(std::size_t bytes) {
    return repeatedTo(bytes, "a\n");
}

struct Shape {
    const char* reader;
    const char* name;
    std::function<void(const std::string&)> read;
    std::function<std::string(std::size_t)> make;
};

const Shape shapes[] = {
    {"page", "manyAttributes", page, manyAttributes},
    {"page", "manyItempropNames", page, manyItempropNames},
    {"page", "nestedProperties", page, nestedProperties},
    {"page", "deepNesting", page, [](std::size_t bytes) { return repeatedTo(bytes, "<div>"); }},
    {"page", "hugeText", page, hugeText},
    {"page", "entities", page, entities},
    {"page", "entitiesInJsonLd", page, entitiesInJsonLd},
    {"page", "jsonLdBlocks", page, jsonLdBlocks},
    {"page", "longLine", page, longLine},
    {"page", "listItems", page, listItems},
    {"pageBytes", "entities", pageBytes, entities},
    {"pageBytes", "manyAttributes", pageBytes, manyAttributes},
    {"textFile", "longLine", textFile, textLongLine},
    {"textFile", "oneWord", textFile, textWord},
    {"textFile", "listItems", textFile, textListItems},
    {"textFile", "headingsAndRules", textFile, textHeadings},
    {"link", "listItems", link, linkIngredients},
    {"link", "escapes", link, linkEscapes},
    {"link", "deepNesting", link, linkNesting},
    {"lineWrap", "longLine", wrap, wrapWords},
    {"lineWrap", "oneWord", wrap, wrapWord},
    {"lineWrap", "manyLines", wrap, wrapLines},
};

const bool registered = [] {
    for (const Shape& shape : shapes)
        for (const std::size_t size : {megabyte, 8 * megabyte}) {
            const std::string name = std::string(shape.reader) + "/" + shape.name + "/" +
                                     std::to_string(size / megabyte) + "MB";
            benchmark::RegisterBenchmark(name.c_str(),
                                         [&shape, size](benchmark::State& state) {
                                             measure(state, shape.make(size), shape.read);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
    return true;
}();

// HtmlDocument::parse alone.
constexpr std::size_t pageSize = megabyte;

std::string repeated(const std::string& unit, const std::string& start = "") {
    return repeatedTo(pageSize, unit, start);
}

void parse(benchmark::State& state, const std::string& page) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::HtmlDocument::parse(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK_CAPTURE(
    parse, ordinary,
    repeated("<div class=\"card\"><h3>Cr&egrave;me br&ucirc;l&eacute;e</h3><p>Whisk "
             "the <b>eggs</b> with sugar &mdash; then fold in the cream.</p></div>\n"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, nestedBlocks, repeated("<div>"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, nestedInline, repeated("<span>"))->Unit(benchmark::kMillisecond);
std::string formattingOverText() {
    std::string page;
    for (int i = 0; i < 10'000; ++i)
        page += "<b>";
    return repeated("x", page);
}
BENCHMARK_CAPTURE(parse, formattingOverText, formattingOverText())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, attributeFlood, manyAttributes(pageSize))->Unit(benchmark::kMillisecond);

// The same attacks kept just within the bounds, where the parser does all of their work.
std::string times(const std::string& unit, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}
const std::size_t justWithin = platform::HtmlDocument::maximumDepth - 8;
BENCHMARK_CAPTURE(parse, nestedToTheBound,
                  repeated(times("<div>", justWithin) + "x" + times("</div>", justWithin)))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, formattingToTheBound,
                  repeated("x", times("<div>", justWithin / 2) + times("<b>", justWithin / 2)))
    ->Unit(benchmark::kMillisecond);
std::string attributesToTheBound() {
    std::string tag = "<i";
    for (std::size_t i = 0; i < platform::HtmlDocument::maximumAttributes - 8; ++i)
        tag += " a" + std::to_string(i);
    return repeated(tag + "></i>");
}
BENCHMARK_CAPTURE(parse, attributesToTheBound, attributesToTheBound())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, unclosedTags, repeated("<a b='"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, openComments, repeated("<!--"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, misnestedFormatting, repeated("<b><p><i></b></p>"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, tableSoup, repeated("<table><tr><td><div><table>"))
    ->Unit(benchmark::kMillisecond);

} // namespace
