// cuvo-import lines FILE: the text lines that a PDF or an image gives, as the importer sees them.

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
    const std::string path = CommandLine::singleOperand(arguments, "FILE");
    const std::string data = InputFile::read(path);
    const document::DocumentTextReader::Result result = document::DocumentTextReader::read(
        data, InputFile::type(data, path), ImportProgress::ofReading());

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
    Output::write(out);
    return Command::success;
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

} // namespace cuvo::apps
