/*
 * Formats what goes to standard output and writes it flushed. draftLine chooses JSON or the
 * handoff link according to --link, and failureLine builds a batch input's error object by hand.
 */
#include "Output.h"

#include "cuvo/import/HandoffLink.h"
#include "cuvo/model/RecipeDraft.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Http.h"
#include "cuvo/platform/Json.h"

#include <cstdio>
#include <stdexcept>

namespace cuvo::apps::Output {

void write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string draftLine(const CommandLine::Arguments& arguments, const model::RecipeDraft& draft) {
    if (!arguments.has("--link"))
        return model::RecipeJSON::write(draft) + "\n";
    std::optional<platform::Url> url = import::HandoffLink::link(draft);
    if (!url)
        throw std::runtime_error(import::HandoffLink::noLinkMessage);
    return url->absoluteString() + "\n";
}

std::string failureLine(std::string_view input, const std::exception& error) {
    auto quoted = [](std::string text) { return platform::Json::write(std::move(text)); };
    // Written by hand for the order of its members: the input first, as a reader scans them.
    std::string line =
        "{\"input\":" + quoted(std::string(input)) + ",\"error\":" + quoted(error.what());
    // Only an Http::Error adds a detail. Any other exception, or an empty detail, gives just the
    // input and the error, e.g. {"input":"a.pdf","error":"..."}.
    const auto* transfer = dynamic_cast<const platform::Http::Error*>(&error);
    if (transfer && !transfer->detail().empty())
        line += ",\"detail\":" + quoted(transfer->detail());
    return line + "}\n";
}

} // namespace cuvo::apps::Output
