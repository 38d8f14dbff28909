#pragma once

// The version of the programs, the project's own, and the line that "--version" prints.

#include <string>
#include <string_view>
#include <vector>

namespace cuvo::apps::Version {

// "0.1.0".
std::string_view number();

// "cuvo-save 0.1.0\n".
std::string line(std::string_view program);

// Whether "--version" stands before any "--".
bool isAsked(const std::vector<std::string>& words);

} // namespace cuvo::apps::Version
