#include "Output.h"

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/model/RecipeJSON.h"

#include <cstdio>
#include <stdexcept>

namespace cuvo::apps::Output {

void write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void draft(const CommandLine::Arguments& arguments, const model::RecipeDraft& draft,
           const LinkMaker& link, std::string_view noLink) {
    if (!arguments.has("--link")) {
        write(model::RecipeJSON::write(draft) + "\n");
        return;
    }
    std::optional<platform::Url> url = link(draft);
    if (!url)
        throw std::runtime_error(std::string(noLink));
    write(url->absoluteString() + "\n");
}

} // namespace cuvo::apps::Output
