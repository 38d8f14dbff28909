// Reads arbitrary bytes as a draft's JSON form. Reading never crashes, and whatever reads as a
// draft writes back to text that reads as the same draft.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/model/RecipeJSON.h"
#include "cuvo/platform/Json.h"

#include <cstdlib>
#include <string_view>

using namespace cuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto value = platform::Json::parse(text))
        (void)platform::Json::parse(platform::Json::write(*value));
    auto draft = model::RecipeJSON::read(text);
    if (!draft)
        return 0;
    auto again = model::RecipeJSON::read(model::RecipeJSON::write(*draft));
    if (!again || !(*again == *draft))
        std::abort();
    return 0;
}
