// cuvo-import lines FILE: the text lines that a PDF or an image gives, as the importer sees them.

#include "CommandLine.h"
#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/UTType.h"

#include <cstdio>
#include <unistd.h>

using namespace cuvo;

namespace {

void showProgress(const document::DocumentTextReader::Progress& progress) {
    std::string text = std::string(CommandLine::programName) + ": page " +
                       std::to_string(progress.page) + " of " + std::to_string(progress.pageCount) +
                       (progress.recognizingText ? ", recognising text" : "") + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

int runLines(const Arguments& arguments) {
    const std::string& path = CommandLine::singlePositional(arguments, "FILE");
    const std::string data = CommandLine::readInput(path);
    const platform::UTType type = platform::UTType::ofFile(
        data, path == CommandLine::standardInput ? std::string_view{} : path);
    document::DocumentTextReader::ProgressHandler progress;
    if (isatty(STDERR_FILENO))
        progress = showProgress;
    const document::DocumentTextReader::Result result =
        document::DocumentTextReader::read(data, type, progress);

    // One line of output per text line keeps long documents readable; it is still one array.
    std::string out = "[";
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const document::TextLine& line = result.lines[i];
        platform::JsonObject object{{"text", line.text},
                                    {"startsBlock", line.startsBlock},
                                    {"relativeHeight", line.relativeHeight}};
        out +=
            (i == 0 ? "\n" : ",\n") + platform::Json::write(platform::JsonValue(std::move(object)));
    }
    out += result.lines.empty() ? "]\n" : "\n]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return CommandLine::exitSuccess;
}

} // namespace

extern const Command linesCommand;
const Command linesCommand{
    .name = "lines",
    .synopsis = "FILE",
    .summary = "Print the text lines of a PDF or an image in reading order.",
    .details =
        "FILE is a PDF or an image (\"-\" reads standard input). Prints a JSON array with one\n"
        "object per line: its text, whether it starts a block, and its height relative to\n"
        "the page's usual line height. Pages with (almost) no text, and images, are read by\n"
        "text recognition; when standard error is a terminal, progress is shown there.\n"
        "Exit status: 0 on success (also when no text is found), 1 when FILE cannot be read\n"
        "or is neither a PDF nor an image, 2 for a wrong command line.\n",
    .options = {},
    .run = runLines,
};
