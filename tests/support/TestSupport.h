#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A file of tests/fixtures.
inline std::filesystem::path fixturePath(const std::string& name) {
    return std::filesystem::path(CUVO_FIXTURES_DIR) / name;
}

// The build tree (where the programs are).
inline std::filesystem::path binaryDir() { return CUVO_BINARY_DIR; }

// The project's source tree.
inline std::filesystem::path sourceDir() { return CUVO_SOURCE_DIR; }

} // namespace testing_support
