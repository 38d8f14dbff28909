#include "DocumentFiles.h"

#include "InputFile.h"

namespace cuvo::apps::DocumentFiles {

std::vector<NamedFile> read(const std::vector<std::string>& paths) {
    std::vector<NamedFile> files;
    for (const std::string& path : paths) {
        std::string data = InputFile::read(path);
        platform::UTType type = InputFile::type(data, path);
        files.push_back(NamedFile{path == InputFile::standardInput ? "standard input" : path,
                                  std::move(data), std::move(type)});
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
