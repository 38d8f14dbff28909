#pragma once

// The PDFs and pictures named on cuvo-import's command line, read as the pages of one document:
// each file's bytes and type, in the order given.

#include "cuvo/document/DocumentTextReader.h"
#include "cuvo/platform/UTType.h"

#include <string>
#include <vector>

namespace cuvo::apps::DocumentFiles {

struct NamedFile {
    std::string name; // the path as given, "standard input" for "-"
    std::string data;
    platform::UTType type;
};

// Reads every path ("-": standard input). Throws std::runtime_error naming the first file that
// cannot be read.
std::vector<NamedFile> read(const std::vector<std::string>& paths);

// The files as the document reader takes them; they point into `files`.
std::vector<document::DocumentTextReader::File> forReader(const std::vector<NamedFile>& files);

} // namespace cuvo::apps::DocumentFiles
