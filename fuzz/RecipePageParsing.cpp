// Any bytes as a web page: RecipeImporter::parse either gives a draft or refuses the page, and
// never crashes or hangs. The bytes are read as callers read pages, in the encoding that
// PageEncoding decides.

#include "cuvo/model/RecipeImportError.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/PageEncoding.h"
#include "cuvo/platform/Url.h"
#include "cuvo/web/RecipeImporter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace cuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::Url pageURL =
        *platform::Url::parse("https://www.example.org/recipes/page");
    std::string html =
        platform::PageEncoding::textOf(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        model::RecipeDraft draft = web::RecipeImporter::parse(html, pageURL);
        // The draft must also survive its JSON form.
        (void)model::RecipeJSON::write(draft);
    } catch (const model::RecipeImportError&) {
    }
    return 0;
}
