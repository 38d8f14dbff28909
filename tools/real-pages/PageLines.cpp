// cuvo-page-lines FILE...: the lines that the page reader sees in each saved page, one a line,
// with the height it gives them (headings are taller than 1) and "card" before the lines of a
// recipe card: to find why a page's recipe is read as it is.

#include "PageText.h"
#include "cuvo/platform/HtmlDocument.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    using namespace cuvo;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const auto document = platform::HtmlDocument::parse(bytes.str());
        const auto roots = web::PageText::readingRoots(document);
        std::printf("== %s (%zu reading roots, the first %s)\n", argv[i], roots.size(),
                    web::PageText::isRecipeCard(*roots.front()) ? "a recipe card"
                                                                : roots.front()->name.c_str());
        for (const auto& line : web::PageText::lines(*roots.front()))
            std::printf("%4.2f %s\n", line.relativeHeight, line.text.c_str());
    }
}
