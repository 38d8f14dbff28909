#include "cuvo/platform/LineWrap.h"

#include "Utf8Text.h"
#include "cuvo/platform/Text.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace cuvo::platform {

namespace LineWrap {
namespace {

std::unique_ptr<icu::BreakIterator> makeBreaks(bool lineBreaks) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        lineBreaks ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
                   : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        made.reset();
    return made;
}

// The byte offsets where `breaks` finds a boundary in `text`, after its start and up to its end.
std::vector<std::size_t> boundaries(icu::BreakIterator* breaks, std::string_view text) {
    std::vector<std::size_t> ends;
    Utf8Text ut(text);
    UErrorCode status = U_ZERO_ERROR;
    if (breaks && ut.ok)
        breaks->setText(&ut.ut, status);
    if (!breaks || !ut.ok || U_FAILURE(status)) {
        ends.push_back(text.size());
        return ends;
    }
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next())
        ends.push_back(static_cast<std::size_t>(end));
    // Do not leave the iterator pointing at a UText that is about to go away.
    breaks->setText(icu::UnicodeString());
    if (ends.empty() || ends.back() != text.size())
        ends.push_back(text.size());
    return ends;
}

std::size_t clusterColumns(std::string_view cluster) {
    std::size_t position = 0;
    const char32_t first = Text::nextCodePoint(cluster, position);
    const int32_t width =
        u_getIntPropertyValue(static_cast<UChar32>(first), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

// Spaces at the end of a piece of a line: they hang past the break.
std::string_view withoutTrailingSpaces(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// One paragraph (no line breaks of its own) in lines of at most `width` columns.
void wrapParagraph(std::string_view paragraph, std::size_t width, icu::BreakIterator* lineBreaks,
                   icu::BreakIterator* characterBreaks, std::vector<std::string>& out) {
    std::string line;
    std::size_t lineColumns = 0;
    auto endLine = [&] {
        out.emplace_back(withoutTrailingSpaces(line));
        line.clear();
        lineColumns = 0;
    };
    std::size_t start = 0;
    for (std::size_t end : boundaries(lineBreaks, paragraph)) {
        const std::string_view piece = paragraph.substr(start, end - start);
        start = end;
        const std::size_t pieceColumns = columns(withoutTrailingSpaces(piece));
        if (lineColumns > 0 && lineColumns + pieceColumns > width)
            endLine();
        if (pieceColumns <= width) {
            line += piece;
            lineColumns += columns(piece);
            continue;
        }
        // Wider than a line on its own: cut between characters.
        std::size_t from = 0;
        for (std::size_t to : boundaries(characterBreaks, piece)) {
            const std::string_view cluster = piece.substr(from, to - from);
            from = to;
            const std::size_t clusterWidth = clusterColumns(cluster);
            if (lineColumns > 0 && lineColumns + clusterWidth > width)
                endLine();
            line += cluster;
            lineColumns += clusterWidth;
        }
    }
    endLine();
}

} // namespace

std::size_t columns(std::string_view text) {
    std::size_t total = 0;
    std::size_t start = 0;
    thread_local std::unique_ptr<icu::BreakIterator> characterBreaks = makeBreaks(false);
    for (std::size_t end : boundaries(characterBreaks.get(), text)) {
        if (end > start)
            total += clusterColumns(text.substr(start, end - start));
        start = end;
    }
    return total;
}

std::vector<std::string> lines(std::string_view text, std::size_t width) {
    width = std::max<std::size_t>(width, 1);
    thread_local std::unique_ptr<icu::BreakIterator> lineBreaks = makeBreaks(true);
    thread_local std::unique_ptr<icu::BreakIterator> characterBreaks = makeBreaks(false);
    std::vector<std::string> out;
    for (const std::string& paragraph : Text::split(text, "\n"))
        wrapParagraph(paragraph, width, lineBreaks.get(), characterBreaks.get(), out);
    return out;
}

} // namespace LineWrap

} // namespace cuvo::platform
