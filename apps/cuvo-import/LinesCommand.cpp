// cuvo-import lines FILE...: the text lines that a PDF, an image or a text file gives, as the
// importer sees them; several files as the pages of one document, one array over all their pages.

#include "Command.h"
#include "ImportProgress.h"
#include "InputFile.h"
#include "Output.h"
#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/platform/Json.h"
#include "cuvo/platform/UTType.h"

namespace cuvo::apps {

namespace {

int runLines(const CommandLine::Arguments& arguments) {
    const std::vector<document::DocumentFile> files =
        InputFile::documents(CommandLine::oneOrMoreOperands(arguments, "FILE"));
    const document::DocumentTextReader::Result result =
        document::DocumentTextReader::read(files, ImportProgress::ofReading());

    // One line of output per text line keeps long documents readable; it is still one array.
    std::string out = "[";
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const document::TextLine& line = result.lines[i];
        platform::JsonObject object{{"text", line.text},
                                    {"startsBlock", line.startsBlock},
                                    {"afterParagraphBreak", line.afterParagraphBreak},
                                    {"relativeHeight", line.relativeHeight}};
        out +=
            (i == 0 ? "\n" : ",\n") + platform::Json::write(platform::JsonValue(std::move(object)));
    }
    out += result.lines.empty() ? "]\n" : "\n]\n";
    Output::write(out);
    return Command::success;
}

} // namespace

extern const Command linesCommand;
const Command linesCommand{
    .name = "lines",
    .synopsis = "FILE...",
    .summary = "Print the text lines of a PDF, images or text files in reading order.",
    .details =
        "FILE is a PDF, an image or a text file (.txt, .md; \"-\" reads standard input), 200 MB\n"
        "at most; several are read as the pages of one document, in the order given, up to\n"
        "twelve pages in all. Prints one JSON array with one object per line: its text, whether\n"
        "it starts a block, and its height relative to the page's usual line height. Pages with\n"
        "(almost) no text, and images, are read by text recognition; when standard error is a\n"
        "terminal, progress is shown there.\n"
        "Exit status: 0 on success (also when no text is found), 1 when a FILE cannot be read\n"
        "or is none of these (the message names it when there are several), 2 for a wrong\n"
        "command line.\n",
    .options = {},
    .run = runLines,
};

} // namespace cuvo::apps
