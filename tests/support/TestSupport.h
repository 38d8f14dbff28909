#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// A file of tests/fixtures.
inline std::filesystem::path fixturePath(const std::string& name) {
    return std::filesystem::path(CUVO_FIXTURES_DIR) / name;
}

// The build tree (where the programs are).
inline std::filesystem::path binaryDir() {
    return CUVO_BINARY_DIR;
}

// The whole contents of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The project's source tree.
inline std::filesystem::path sourceDir() {
    return CUVO_SOURCE_DIR;
}

} // namespace testing_support
