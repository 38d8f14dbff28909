#pragma once

// A file shared for import, read as the importer takes it: its type told from its first bytes,
// its size checked before anything is read, and the rest read only when the importer can use it.
// A file that is not what its bytes show costs a few kilobytes, however large it is. Every front
// end reads the files it is given here.

#include "cuvo/document/DocumentFile.h"
#include "cuvo/platform/UTType.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cuvo::import::ImportFile {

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
// A regular file that can be opened for reading: what a front end takes for a shared file.
bool isReadable(const std::string& path);
// The type of the file at `path`, named by its last component. Throws std::system_error when it
// cannot be opened or read (a folder cannot).
platform::UTType type(const std::string& path);

// Throws RecipeImportError::fileTooLarge when `descriptor` is a file larger than sizeLimit; a pipe
// does not tell its size and passes.
void checkSize(int descriptor);

// Reads the open file `descriptor` (a file, or a pipe such as standard input), named `fileName`
// ("" when it has none). The result's type is told as `type` tells it, its name is `fileName`,
// and its data is the whole file when the importer reads that type and, for a PDF or a picture,
// the bytes show that type; empty otherwise (the document reader refuses an empty file as one in
// the wrong format, so a file that only its name calls a PDF or a picture is refused unread).
// Throws RecipeImportError::fileTooLarge when the file is larger than sizeLimit: before reading
// it, or for a pipe once more than that has come; std::system_error when reading fails.
document::DocumentFile read(int descriptor, std::string_view fileName);
// The file at `path`, read as above and named by its last component. Throws as `read` does, and
// std::system_error when it cannot be opened.
document::DocumentFile read(const std::string& path);

} // namespace cuvo::import::ImportFile
