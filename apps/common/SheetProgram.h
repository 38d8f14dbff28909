#pragma once

// The share sheet as other programs start it: installed beside them, reading what they hand it
// from an anonymous memory file as its descriptor 3, so that nothing is left behind on disk and
// no command-line argument has to hold it.

#include "cuvo/platform/UniqueFd.h"

#include <filesystem>
#include <string>

namespace cuvo::apps::SheetProgram {

// Where the sheet finds what it reads.
inline constexpr int sharedDescriptor = 3;
inline constexpr const char* sharedPath = "/dev/fd/3";

// cuvo-share beside the running program (just its name when that cannot be told).
std::filesystem::path path();

// A copy of `contents` in memory, positioned at its start. Throws std::runtime_error ("Couldn’t
// keep WHAT for the sheet: REASON") when it cannot be made.
platform::UniqueFd memoryFile(const char* name, const std::string& what,
                              const std::string& contents);

} // namespace cuvo::apps::SheetProgram
