// Reads arbitrary bytes as a draft's JSON form. Reading never crashes, and whatever reads as a
// draft writes back to text that reads as the same draft.

#include "model/RecipeDraft.h"
#include "platform/Json.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto value = json::parse(text))
        (void)json::parse(json::write(*value));
    auto draft = RecipeJSON::read(text);
    if (!draft)
        return 0;
    auto again = RecipeJSON::read(RecipeJSON::write(*draft));
    if (!again || !(*again == *draft))
        std::abort();
    return 0;
}
