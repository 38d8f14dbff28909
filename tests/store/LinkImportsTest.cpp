#include "cuvo/store/LinkImports.h"

#include "support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace cuvo;
namespace fs = std::filesystem;

namespace {

struct SettingCase {
    const char* name;
    std::optional<std::string> configText; // nothing: no configuration file
    bool allowed;
};

// A configuration file with `text` under a temporary home, and the environment that finds it.
class Home {
public:
    explicit Home(const std::optional<std::string>& text, bool underXdgConfigHome = false)
        : folder_("cuvo-link-imports") {
        environment_["HOME"] = (folder_ / "home").string();
        fs::path config = folder_ / "home" / ".config";
        if (underXdgConfigHome) {
            config = folder_ / "xdg";
            environment_["XDG_CONFIG_HOME"] = config.string();
        }
        if (text) {
            fs::create_directories(config / "cuvo");
            std::ofstream(config / "cuvo" / "cuvo.conf", std::ios::binary) << *text;
        }
    }

    store::ConfigFile::Environment environment() const {
        return [this](const std::string& name) -> std::optional<std::string> {
            const auto found = environment_.find(name);
            if (found == environment_.end())
                return std::nullopt;
            return found->second;
        };
    }

private:
    testing_support::TemporaryFolder folder_;
    std::map<std::string, std::string> environment_;
};

} // namespace

TEST(LinkImports, TheLocalNetworkIsAllowedOnlyWhenTheConfigurationSaysYes) {
    const SettingCase cases[] = {
        {"no configuration file", std::nullopt, false},
        {"empty file", "", false},
        {"other keys only", "recipes-dir=/srv/recipes\ntheme=dark\n", false},
        {"yes", "link-imports-from-local-network=yes\n", true},
        {"yes without a final newline", "link-imports-from-local-network=yes", true},
        {"blanks around key and value", "  link-imports-from-local-network\t=  yes \r\n", true},
        {"YES", "link-imports-from-local-network=YES", true},
        {"true", "link-imports-from-local-network=true", true},
        {"on", "link-imports-from-local-network=On", true},
        {"1", "link-imports-from-local-network=1", true},
        {"no", "link-imports-from-local-network=no", false},
        {"false", "link-imports-from-local-network=false", false},
        {"0", "link-imports-from-local-network=0", false},
        {"an unknown value", "link-imports-from-local-network=sometimes", false},
        {"a value with more words", "link-imports-from-local-network=yes please", false},
        {"commented out", "# link-imports-from-local-network=yes\n", false},
        {"the last line wins",
         "link-imports-from-local-network=yes\n"
         "link-imports-from-local-network=no\n",
         false},
        {"the last line wins, again",
         "link-imports-from-local-network=no\n"
         "link-imports-from-local-network=yes\n",
         true},
        {"an empty value does not count",
         "link-imports-from-local-network=yes\n"
         "link-imports-from-local-network=\n",
         true},
        {"a key that only begins alike", "link-imports-from-local-network-too=yes\n", false},
        {"a key without a value", "link-imports-from-local-network\n", false},
        {"byte order mark", "\xEF\xBB\xBFlink-imports-from-local-network=yes", true},
        {"among other settings",
         "recipes-dir=~/Recipes\n"
         "# My recipes are on the NAS.\n"
         "link-imports-from-local-network = yes\n",
         true},
    };
    for (const SettingCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Home home(testCase.configText);
        EXPECT_EQ(store::LinkImports::allowLocalNetwork(home.environment()), testCase.allowed);
    }
}

TEST(LinkImports, TheConfigurationIsFoundUnderXdgConfigHome) {
    const Home home(std::string("link-imports-from-local-network=yes\n"), true);
    EXPECT_TRUE(store::LinkImports::allowLocalNetwork(home.environment()));
}
