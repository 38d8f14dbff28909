#pragma once

// The command line of cuvo-share: each argument one shared item, and the language-model options.

#include "CommandLine.h"
#include "cuvo/import/SharedItem.h"

#include <optional>
#include <string>
#include <vector>

namespace cuvo::apps {

struct Arguments {
    std::vector<import::SharedItem> items;
    // The item is a link that another program sent (--link): with nowhere to show it, nothing
    // is done.
    bool link = false;
    std::optional<std::string> languageModelURL;
    std::optional<std::string> modelName;
    // With no item, ask for files in a file chooser: the desktop entry passes no file when the
    // sheet is started from the applications menu.
    bool choose = false;
    bool help = false;
    bool version = false;

    // Throws CommandLine::UsageError for no item at all (unless --choose), or for anything that is
    // not a readable file, a web address, a page-script pair, a readable link or a known option.
    // `mayReachLocalNetwork` is the user's setting for the page of a link.
    static Arguments parse(const std::vector<std::string>& arguments,
                           bool mayReachLocalNetwork = false);
};

inline constexpr const char* usageText =
    "usage: cuvo-share [--language-model URL] [--model NAME] ITEM...\n"
    "       cuvo-share --choose [ITEM...]\n"
    "       cuvo-share --link FILE\n"
    "       cuvo-share --help | --version\n"
    "\n"
    "Shows the share sheet for the shared items and, on Save, hands the recipe to Cuvo.\n"
    "Each ITEM is one shared item:\n"
    "  FILE                             a PDF, an image or a text file (.txt, .md)\n"
    "  https://… or www.example.com/…   a web page address (https unless http:// is given)\n"
    "  --page-url URL --page-html FILE  a page's address and its HTML, as the browser sends them\n"
    "A file wins over a page, and a PDF over images; several images are read as the pages of\n"
    "one recipe, in the order given.\n"
    "\n"
    "  --language-model URL  an OpenAI-compatible server (e.g. http://127.0.0.1:8080/v1) that\n"
    "                        structures text read from files\n"
    "  --model NAME          the model that server should use\n"
    "  --choose              with no ITEM, ask for the files in a file chooser (needs a\n"
    "                        display)\n"
    "  --link FILE           show the recipe of the cuvo:// link in FILE, which another\n"
    "                        program sent (cuvo-save opens those); its page is imported from\n"
    "                        public addresses only, and it is saved only on Save\n"
    "  --version             print the version and exit\n"
    "\n"
    "With a display that opens the sheet is a window; without one it is shown in the terminal\n"
    "(Enter: Save, Escape or q: Cancel); when standard input is not a terminal either, or the\n"
    "terminal is narrower than 30 columns, the preview and the link that Save would open are\n"
    "printed, and nothing is opened.\n"
    "With --link, when there is neither, nothing is imported or opened.\n"
    "Exit status: 0 saved or cancelled, 1 the import or the handoff failed, 2 usage error, 3 a\n"
    "link that could not be shown.\n";

} // namespace cuvo::apps
