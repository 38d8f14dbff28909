#pragma once

// A file named on a command line: its bytes (standard input for "-") and its type.

#include "cuvo/platform/UTType.h"

#include <string>
#include <string_view>

namespace cuvo::apps::InputFile {

// The FILE argument that stands for standard input.
inline constexpr std::string_view standardInput = "-";

// The bytes of the file, or of standard input for "-". Throws std::runtime_error with the
// system's reason when it cannot be read (a folder cannot).
std::string read(const std::string& path);
// The bytes as text: ill-formed UTF-8 becomes U+FFFD.
std::string text(const std::string& path);

// The file's type, told from its bytes (or the first of them), with the file name's extension as
// the hint; standard input gives no hint.
platform::UTType type(std::string_view bytes, const std::string& path);

} // namespace cuvo::apps::InputFile
