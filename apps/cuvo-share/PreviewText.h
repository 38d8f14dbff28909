#pragma once

// The sheet as text, for the terminal and for printing: the same texts, in the same order.

#include "cuvo/share/ShareImportModel.h"

#include <string>

namespace PreviewText {

// The phase's content as lines of text, without the title bar.
std::string content(const cuvo::share::ShareImportModel::Phase& phase);

} // namespace PreviewText
