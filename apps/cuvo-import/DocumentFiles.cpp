/*
 * Reads each named path through InputFile::document into a NamedFile, naming the "-" operand
 * "standard input" for messages, and then builds the document reader's File entries from each
 * file's data, type and name in the same order.
 */
#include "DocumentFiles.h"

#include "InputFile.h"

namespace cuvo::apps::DocumentFiles {

std::vector<NamedFile> read(const std::vector<std::string>& paths) {
    std::vector<NamedFile> files;
    for (const std::string& path : paths) {
        structuring::ImportFile::Contents read = InputFile::document(path);
        files.push_back(NamedFile{path == InputFile::standardInput ? "standard input" : path,
                                  std::move(read.data), std::move(read.type)});
    }
    return files;
}

std::vector<document::DocumentTextReader::File> forReader(const std::vector<NamedFile>& files) {
    std::vector<document::DocumentTextReader::File> result;
    for (const NamedFile& file : files)
        result.push_back({file.data, file.type, file.name});
    return result;
}

} // namespace cuvo::apps::DocumentFiles
