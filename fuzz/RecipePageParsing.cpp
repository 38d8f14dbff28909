// Any bytes as a web page: RecipeImporter::parse either gives a draft or refuses the page, and
// never crashes or hangs. The bytes are read as callers read pages: ill-formed UTF-8 becomes U+FFFD.

#include "model/RecipeImportError.h"
#include "platform/Text.h"
#include "platform/Url.h"
#include "web/RecipeImporter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Url pageURL = *Url::parse("https://www.example.org/recipes/page");
    std::string html = text::fromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        RecipeDraft draft = RecipeImporter::parse(html, pageURL);
        // The draft must also survive its JSON form.
        (void)RecipeJSON::write(draft);
    } catch (const RecipeImportError&) {
    }
    return 0;
}
