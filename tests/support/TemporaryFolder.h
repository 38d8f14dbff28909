#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object ends (after making it writable again, should the test have taken that away).
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "cuvo-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// A temporary folder that is also this process's temporary folder (TMPDIR) while it exists, for
// tests of what a call leaves behind there: nothing else on the machine writes into it. Children
// started meanwhile inherit it. Like the system's, every user may write into it (mode 1777).
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder();
    ~PrivateTemporaryFolder(); // TMPDIR as it was before
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    // The names of what the folder holds.
    std::vector<std::string> entries() const;

private:
    TemporaryFolder folder_;
    std::optional<std::string> previous_;
};

} // namespace testing_support
