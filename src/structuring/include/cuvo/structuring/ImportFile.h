#pragma once

// A file shared with the document importer, read as the importer takes it: its type told from its
// first bytes, its size checked before anything is read, and the rest read only when the
// importer can use it. A file that is not what its bytes show costs a few kilobytes, however
// large it is.

#include "cuvo/platform/UTType.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cuvo::structuring::ImportFile {

// Larger files are refused before they are read: no recipe document comes near this, and a PDF
// is held twice while it is read.
inline constexpr std::uint64_t sizeLimit = 200'000'000;
// How much of a file's start tells its type.
inline constexpr std::size_t headSize = 64 * 1024;

// The type of a file that starts with `head` (up to headSize bytes) and is named `fileName`: the
// type its bytes show (PDF, a picture format); plain text when the name's extension says text
// (.txt, .md); else the type the name's extension gives; `data` when nothing tells.
platform::UTType type(std::string_view head, std::string_view fileName);
// The type of the open file `descriptor`, told from its first bytes and its name as above; reads
// no more than headSize bytes. Throws std::system_error when reading fails.
platform::UTType type(int descriptor, std::string_view fileName);

// Throws RecipeImportError::fileTooLarge when `descriptor` is a file larger than sizeLimit; a pipe
// does not tell its size and passes.
void checkSize(int descriptor);

struct Contents {
    platform::UTType type;
    // The whole file when the importer reads its type and, for a PDF or a picture, its bytes show
    // that type; empty otherwise. The document reader refuses an empty file as one in the wrong
    // format, so a file that only its name calls a PDF or a picture is refused unread.
    std::string data;
};

// Reads the open file `descriptor` (a file, or a pipe such as standard input), named `fileName`
// ("" when it has none). Throws RecipeImportError::fileTooLarge when the file is larger than
// sizeLimit: before reading it, or for a pipe once more than that has come; std::system_error
// when reading fails.
Contents read(int descriptor, std::string_view fileName);

} // namespace cuvo::structuring::ImportFile
