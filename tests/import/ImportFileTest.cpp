// Shared files as the document importer reads them: a file too large is refused before a byte of
// it is read, and a file whose bytes are not what its name says costs only its first bytes. The
// large files are sparse: they take no room on disk.

#include "cuvo/import/ImportFile.h"

#include "cuvo/model/RecipeImportError.h"
#include "cuvo/platform/UniqueFd.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace cuvo;
namespace fs = std::filesystem;
using import::ImportFile::sizeLimit;

namespace {

class ImportFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("cuvo-import-file-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A file that starts with `start` and is `size` bytes long, the rest a hole of zeros.
    platform::UniqueFd file(const std::string& name, const std::string& start,
                            std::uint64_t size) const {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << start;
        fs::resize_file(path, size);
        platform::UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_TRUE(descriptor) << path;
        return descriptor;
    }

    fs::path folder_;
};

// How far the file has been read.
off_t offsetOf(const platform::UniqueFd& descriptor) {
    return ::lseek(descriptor.get(), 0, SEEK_CUR);
}

} // namespace

TEST_F(ImportFileTest, AFileOverTheLimitIsRefusedUnread) {
    struct Case {
        const char* name;
        std::uint64_t size;
        std::string message;
    } cases[] = {
        {"big.pdf", 2'000'000'000,
         "This file is too large to import (2.0 GB; the limit is 200 MB)."},
        {"scan.png", sizeLimit + 1,
         "This file is too large to import (201 MB; the limit is 200 MB)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::UniqueFd descriptor = file(c.name, "%PDF-1.7\n", c.size);
        try {
            import::ImportFile::read(descriptor.get(), c.name);
            ADD_FAILURE() << "no error";
        } catch (const model::RecipeImportError& error) {
            EXPECT_EQ(error.kind(), model::RecipeImportError::Kind::fileTooLarge);
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(offsetOf(descriptor), 0);
    }
}

TEST_F(ImportFileTest, OnlyFilesWhoseBytesShowTheirKindAreReadWhole) {
    const std::string pdf = "%PDF-1.4\n";
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8);
    struct Case {
        const char* name;
        std::string start;
        std::uint64_t size;
        const platform::UTType& type;
        bool readWhole;
    } cases[] = {
        {"zeros.pdf", "", sizeLimit, platform::UTType::pdf, false}, // at the limit: not refused
        {"zeros.png", "", 1'000'000, platform::UTType::png, false},
        {"recipe.bin", pdf, 300'000, platform::UTType::pdf, true},
        {"photo.pdf", png, 300'000, platform::UTType::png, true}, // the bytes win
        {"soup.txt", "Tomato Soup\n", 12, platform::UTType::plainText, true},
        {"SOUP.MD", "# Tomato Soup\n", 14, platform::UTType::plainText, true},
        {"notes.txt", pdf, 1'000, platform::UTType::pdf, true},
        {"page.html", "<html>", 6, platform::UTType::data, false},
        {"settings.plist", "bplist00", 100, platform::UTType::propertyList, false},
        {"", "Tomato Soup\n", 12, platform::UTType::data, false}, // standard input: no name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = *c.name ? c.name : "unnamed";
        platform::UniqueFd descriptor = file(name, c.start, c.size);
        const document::DocumentFile read = import::ImportFile::read(descriptor.get(), c.name);
        EXPECT_EQ(read.type, c.type) << read.type.identifier();
        if (c.readWhole) {
            EXPECT_EQ(read.data.size(), c.size);
            EXPECT_TRUE(read.data.starts_with(c.start));
        } else {
            EXPECT_EQ(read.data, "");
            EXPECT_LE(offsetOf(descriptor), static_cast<off_t>(import::ImportFile::headSize));
        }
    }
}

TEST_F(ImportFileTest, AFolderCannotBeRead) {
    platform::UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    EXPECT_THROW(import::ImportFile::read(folder.get(), "recipes"), std::system_error);
}
