#pragma once

// schema.org data written as microdata (itemscope, itemtype and itemprop attributes), turned into
// the JSON values that JSON-LD would give for it, so that one set of readers serves both.

#include "cuvo/platform/HtmlDocument.h"
#include "cuvo/platform/Json.h"

#include <cstddef>
#include <vector>

namespace cuvo::web::Microdata {

// The page's top-level items in document order: every item that is no property of another, also
// where it lies inside another item's element. Each is an object with "@type" (the last part of
// each itemtype address, so "https://schema.org/Recipe" gives "Recipe") and one member per
// property name: a single value as it is, repeated values as an array. Values are nested items,
// the attribute that holds an element's value (content, datetime, href, data, value; a
// picture's address as PageImage chooses it), or the element's visible text. A name written twice
// in one itemprop is one property.
//
// Together the items hold at most `maximumTextBytes` of text, counting each copy of a value that
// several names share and the text of nested properties once per property that holds it; the
// properties past it are left out: no more than the largest page read holds.
inline constexpr std::size_t maximumTextBytes = platform::HtmlDocument::maximumInputSize;
std::vector<platform::JsonValue> items(const platform::HtmlDocument::Node& document);

} // namespace cuvo::web::Microdata
