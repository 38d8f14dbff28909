// cuvo-strip-recipe-pages OUT [SOURCE/NAME...]: the recipe pages of the real-page corpora as the
// importer reads them in bench_RealPageCorpus, written out to look at, to import with
// `cuvo-import page`, or to commit as fixtures. For each page (all of them, or those named), writes
// OUT/SOURCE/NAME (the page without its JSON-LD and microdata) and beside it the same name with
// ".json" for ".html": the title, ingredient lines and steps that its recipe data gave.
// The corpora are read from $CUVO_PAGE_CORPORA, else ~/.cache/cuvo/corpora.

#include "cuvo/platform/Json.h"
#include "support/RealPages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using cuvo::platform::Json::write;

std::string list(const std::vector<std::string>& entries) {
    if (entries.empty())
        return "[]";
    std::string text = "[\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += "    " + write(entries[i]) + (i + 1 < entries.size() ? ",\n" : "\n");
    return text + "  ]";
}

// The key as the fixtures of pages-without-data write theirs, with the title first.
std::string keyText(const testing_support::RecipeKey& key) {
    return "{\n  \"title\": " + write(key.title) +
           ",\n  \"ingredients\": " + list(key.ingredients) + ",\n  \"steps\": " + list(key.steps) +
           "\n}\n";
}

bool save(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]).starts_with("-")) {
        std::fprintf(stderr, "usage: %s OUT [SOURCE/NAME...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::vector<std::string> wanted(argv + 2, argv + argc);
    const auto folder = testing_support::realPageCorporaFolder();
    const auto corpora = testing_support::loadRealPageCorpora(folder);
    if (corpora.recipePages.empty()) {
        std::fprintf(stderr, "no recipe pages in %s: scripts/fetch-page-corpora.sh makes them\n",
                     folder.c_str());
        return 1;
    }
    std::size_t written = 0;
    for (const auto& page : corpora.recipePages) {
        const std::string name = page.source + "/" + page.name;
        if (!wanted.empty() && std::ranges::find(wanted, name) == wanted.end())
            continue;
        const std::filesystem::path html = out / name;
        if (!save(html, page.html) ||
            !save(std::filesystem::path(html).replace_extension(".json"), keyText(page.key))) {
            std::fprintf(stderr, "cannot write %s\n", html.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%zu stripped recipe pages with their keys in %s\n", written, out.c_str());
    return written == 0 && !wanted.empty() ? 1 : 0;
}
