#include "cuvo/share/SheetTextView.h"

#include "cuvo/platform/LineWrap.h"
#include "cuvo/share/SheetContent.h"

#include <algorithm>

namespace cuvo::share::SheetTextView {

namespace {

// The rule under the bar: as wide as the terminal, up to this.
constexpr std::size_t widestRule = 40;
constexpr const char* ruleCharacter = "─";
constexpr const char* barGap = "    ";

void append(std::vector<std::string>& lines, const std::string& text, std::size_t width) {
    for (auto& line : platform::LineWrap::lines(text, width))
        lines.push_back(std::move(line));
}

} // namespace

std::vector<std::string> lines(const ShareImportModel::Phase& phase, Size size,
                               std::size_t& scroll) {
    const std::size_t width = std::max<std::size_t>(size.columns, 1);
    const bool ready = SheetContent::isSaveable(phase);
    const std::string cancel = std::string(SheetContent::cancelLabel) + " (Esc)";
    const std::string title(SheetContent::sheetTitle);
    const std::string save = std::string(SheetContent::saveLabel) + " (Enter)";

    // The window's title bar when it fits, Save and all, so that the title stays where it is
    // once Save comes; else the title above the keys.
    std::vector<std::string> lines;
    if (platform::LineWrap::columns(cancel + barGap + title + barGap + save) <= width) {
        lines.push_back(cancel + barGap + title + (ready ? barGap + save : ""));
    } else {
        append(lines, title, width);
        append(lines, cancel + (ready ? "   " + save : ""), width);
    }
    // A document of several recipes: the keys that choose them stay in sight.
    if (const auto* several = std::get_if<ShareImportModel::Ready>(&phase);
        several && several->recipeCount() > 1) {
        const std::size_t keys = std::min(several->recipeCount(), choiceKeys);
        append(lines, "Press 1–" + std::to_string(keys) + " to choose what to save, a for all.",
               width);
    }
    std::string rule;
    for (std::size_t i = 0; i < std::min(width, widestRule); ++i)
        rule += ruleCharacter;
    lines.push_back(rule);
    const std::size_t header = lines.size();

    std::string text = SheetContent::text(SheetContent::of(phase));
    if (text.ends_with('\n'))
        text.pop_back();
    std::vector<std::string> content;
    append(content, text, width);

    // One row stays free for the cursor, so that the view never scrolls its top away; when the
    // content does not fit, the last row says that there is more.
    const std::size_t room =
        size.rows > 0 ? std::max(size.rows - 1, header + 2) - header : content.size();
    if (content.size() <= room) {
        scroll = 0;
    } else {
        const std::size_t shown = room - 1;
        scroll = std::min(scroll, content.size() - shown);
        content = std::vector(content.begin() + static_cast<std::ptrdiff_t>(scroll),
                              content.begin() + static_cast<std::ptrdiff_t>(scroll + shown));
        content.push_back(moreMark);
    }
    for (auto& line : content)
        lines.push_back(std::move(line));
    return lines;
}

} // namespace cuvo::share::SheetTextView
