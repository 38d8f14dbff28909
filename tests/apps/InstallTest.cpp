// The installed tree: the desktop entry that offers the sheet for PDFs and images, and the
// native-messaging manifests through which the browsers find the host.

#include "cuvo/platform/Json.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace cuvo;

namespace fs = std::filesystem;

namespace {

using testing_support::readFile;

// Runs a command through the shell (all arguments are the test's own paths) and gives its output.
std::string commandOutput(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int result = ::pclose(pipe);
    if (status)
        *status = result;
    return output;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

class InstalledTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::temp_directory_path() /
                             ("cuvo-install-" + std::to_string(::getpid())));
        fs::remove_all(*root_);
        int status = 0;
        const std::string output =
            commandOutput("DESTDIR=" + quoted(*root_) + " " + quoted(CUVO_CMAKE_COMMAND) +
                              " --install " + quoted(testing_support::binaryDir()) + " 2>&1",
                          &status);
        ASSERT_EQ(status, 0) << output;
        prefix_ =
            new fs::path(commandOutput("sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' " +
                                       quoted(testing_support::binaryDir() / "CMakeCache.txt")));
        while (!prefix_->empty() && prefix_->string().back() == '\n')
            *prefix_ = prefix_->string().substr(0, prefix_->string().size() - 1);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root_);
        delete root_;
        delete prefix_;
    }

    // An installed file by its final absolute path.
    static fs::path installed(const fs::path& path) { return *root_ / path.relative_path(); }

    static platform::JsonValue manifest(const fs::path& path) {
        return platform::Json::parse(readFile(installed(path))).value_or(platform::JsonValue{});
    }

    static fs::path* root_;
    static fs::path* prefix_;
};

fs::path* InstalledTree::root_ = nullptr;
fs::path* InstalledTree::prefix_ = nullptr;

TEST_F(InstalledTree, DesktopEntryOffersTheSheetForPDFsAndImages) {
    const fs::path entry = installed(*prefix_ / "share/applications/cuvo-share.desktop");
    ASSERT_TRUE(fs::exists(entry));
    int status = 0;
    const std::string output =
        commandOutput("desktop-file-validate " + quoted(entry) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
    const std::string text = readFile(entry);
    EXPECT_NE(text.find("\nExec=cuvo-share %F\n"), std::string::npos);
    for (const char* type :
         {"application/pdf;", "image/jpeg;", "image/png;", "image/heic;", "image/webp;"})
        EXPECT_NE(text.find(type), std::string::npos) << type;
    EXPECT_TRUE(
        fs::exists(installed(*prefix_ / "share/icons/hicolor/scalable/apps/cuvo-share.svg")));
}

TEST_F(InstalledTree, ManifestsPointAtTheInstalledHost) {
    const fs::path host = *prefix_ / "bin/cuvo-native-host";
    ASSERT_TRUE(fs::exists(installed(host)));
    ASSERT_TRUE(fs::exists(installed(*prefix_ / "bin/cuvo-share")));

    const platform::JsonValue chromium =
        manifest("/etc/chromium/native-messaging-hosts/app.cuvo.share.json");
    const platform::JsonValue firefox =
        manifest("/usr/lib/mozilla/native-messaging-hosts/app.cuvo.share.json");
    for (const platform::JsonValue* m : {&chromium, &firefox}) {
        ASSERT_NE(m->member("path"), nullptr);
        EXPECT_EQ(*m->member("path"), platform::JsonValue(host.string()));
        EXPECT_EQ(*m->member("name"), platform::JsonValue("app.cuvo.share"));
        EXPECT_EQ(*m->member("type"), platform::JsonValue("stdio"));
    }

    // The extension's fixed identities, as its own manifest declares them.
    const platform::JsonValue extension =
        platform::Json::parse(readFile(installed(*prefix_ / "share/cuvo/extension/manifest.json")))
            .value_or(platform::JsonValue{});
    ASSERT_NE(extension.member("key"), nullptr);
    // Chromium's id: the first 32 hex digits of the key's SHA-256, written with the letters a to p.
    const std::string id =
        commandOutput("printf %s " + *extension.member("key")->asString() +
                      " | base64 -d | sha256sum | cut -c1-32 | tr 0-9a-f a-p | tr -d '\\n'");
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(*chromium.member("allowed_origins"),
              platform::JsonValue(
                  platform::JsonArray{platform::JsonValue("chrome-extension://" + id + "/")}));
    const platform::JsonValue* gecko =
        extension.member("browser_specific_settings")->member("gecko");
    EXPECT_EQ(*firefox.member("allowed_extensions"),
              platform::JsonValue(platform::JsonArray{*gecko->member("id")}));
    EXPECT_TRUE(fs::exists(installed(*prefix_ / "share/cuvo/extension/background.js")));
}

} // namespace
