#pragma once

// Reading a cuvo:// link back, as the program that receives it does: an import link names a web
// page to import, a draft link carries the whole draft. Links come from outside (a browser, another
// program), so every way one can be wrong is refused with a sentence that says what is wrong.

#include "cuvo/model/RecipeDraft.h"
#include "cuvo/platform/Url.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <variant>

namespace cuvo::model::ReceivedLink {

// A web page (http or https) to import.
struct Import {
    platform::Url page;
};

// A draft carried whole.
struct Draft {
    RecipeDraft draft;
};

using Content = std::variant<Import, Draft>;

// The longest link read. Links made by the sheet stay under 128 KiB; anything far beyond that
// was not made to carry a recipe.
inline constexpr std::size_t maxLength = 4 * 1024 * 1024;

// The link cannot be read; what() is a sentence for the user.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What `link` carries. Throws Refused.
Content read(std::string_view link);

} // namespace cuvo::model::ReceivedLink
