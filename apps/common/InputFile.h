#pragma once

// A file named on a command line: its bytes (standard input for "-"), or what the document
// importer reads of it.

#include "cuvo/document/DocumentFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace cuvo::apps::InputFile {

// The FILE argument that stands for standard input.
inline constexpr std::string_view standardInput = "-";

// The bytes of the file, or of standard input for "-". Throws std::runtime_error with the
// system's reason when it cannot be read (a folder cannot).
std::string read(const std::string& path);
// The bytes of a saved web page as text, read in the encoding a browser reads the file in
// (platform::PageEncoding: its byte-order mark, its meta element, else UTF-8 when they are
// well-formed UTF-8 and Windows-1252 when not). Throws as `read` does.
std::string page(const std::string& path);

// The file as the importer reads it (import::ImportFile::read): its type, told from its first
// bytes with its name as the hint, its bytes when the importer can use them, and as its name the
// path as given ("standard input" for "-"). Throws model::RecipeImportError::fileTooLarge, before
// reading, for a file too large to import, and std::runtime_error as `read` does when it cannot
// be read.
document::DocumentFile document(const std::string& path);
// Each of `paths` as `document` reads it, in the order given; throws for the first that fails.
std::vector<document::DocumentFile> documents(const std::vector<std::string>& paths);

} // namespace cuvo::apps::InputFile
