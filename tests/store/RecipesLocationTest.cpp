#include "cuvo/store/RecipesLocation.h"

#include "support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace cuvo;
namespace fs = std::filesystem;

namespace {

// "{t}" in a text is the test's temporary folder.
std::string expanded(std::string text, const fs::path& folder) {
    for (std::size_t at; (at = text.find("{t}")) != std::string::npos;)
        text.replace(at, 3, folder.string());
    return text;
}

struct LocationCase {
    const char* name;
    std::optional<std::string> flag;
    std::map<std::string, std::string> environment;
    // A configuration file at this path (under the temporary folder) with this text.
    std::optional<std::string> configPath;
    std::string configText;
    std::string expected;
};

TEST(RecipesLocation, FirstPlaceThatIsSetWins) {
    const std::map<std::string, std::string> home{{"HOME", "{t}/home"}};
    auto with = [&home](std::map<std::string, std::string> more) {
        more.insert(home.begin(), home.end());
        return more;
    };
    const std::string homeConfig = "home/.config/cuvo/cuvo.conf";
    const LocationCase cases[] = {
        {"flag", "/srv/recipes", with({{"CUVO_RECIPES_DIR", "/env"}}), homeConfig,
         "recipes-dir=/config", "/srv/recipes"},
        {"flag from home", "~/Recipes", home, {}, "", "{t}/home/Recipes"},
        {"flag that is only the home", "~", home, {}, "", "{t}/home"},
        {"flag relative", "Recipes", home, {}, "", "Recipes"},
        {"empty flag", "", with({{"CUVO_RECIPES_DIR", "/env"}}), {}, "", "/env"},
        {"variable",
         {},
         with({{"CUVO_RECIPES_DIR", "/env"}}),
         homeConfig,
         "recipes-dir=/config",
         "/env"},
        {"variable from home",
         {},
         with({{"CUVO_RECIPES_DIR", "~/Sync/Recipes"}}),
         {},
         "",
         "{t}/home/Sync/Recipes"},
        {"empty variable",
         {},
         with({{"CUVO_RECIPES_DIR", ""}}),
         homeConfig,
         "recipes-dir=/config",
         "/config"},
        {"config under home", {}, home, homeConfig, "recipes-dir=/config", "/config"},
        {"config under XDG_CONFIG_HOME",
         {},
         with({{"XDG_CONFIG_HOME", "{t}/xdg"}}),
         "xdg/cuvo/cuvo.conf",
         "recipes-dir=/xdg-config",
         "/xdg-config"},
        {"config under a relative XDG_CONFIG_HOME",
         {},
         with({{"XDG_CONFIG_HOME", "xdg"}}),
         homeConfig,
         "recipes-dir=/config",
         "/config"},
        {"config: comments, blanks, last line wins",
         {},
         home,
         homeConfig,
         "# recipes-dir=/commented\n"
         "  recipes-dir = /first \n"
         "recipes-directory=/other-key\n"
         "recipes-dir\n"
         "\trecipes-dir\t=\t~/Nextcloud/Recipes\r\n"
         "  # recipes-dir=/commented-too\n"
         "recipes-dir=\n",
         "{t}/home/Nextcloud/Recipes"},
        {"config: relative value from home",
         {},
         home,
         homeConfig,
         "recipes-dir=Sync/Recipes",
         "{t}/home/Sync/Recipes"},
        {"config: byte order mark",
         {},
         home,
         homeConfig,
         "\xEF\xBB\xBFrecipes-dir=/marked",
         "/marked"},
        {"config without the key",
         {},
         home,
         homeConfig,
         "theme=dark\n",
         "{t}/home/.local/share/cuvo/recipes"},
        {"config that is a folder",
         {},
         home,
         "home/.config/cuvo/cuvo.conf/",
         "",
         "{t}/home/.local/share/cuvo/recipes"},
        {"default", {}, home, {}, "", "{t}/home/.local/share/cuvo/recipes"},
        {"default under XDG_DATA_HOME",
         {},
         with({{"XDG_DATA_HOME", "{t}/data"}}),
         {},
         "",
         "{t}/data/cuvo/recipes"},
        {"default under a relative XDG_DATA_HOME",
         {},
         with({{"XDG_DATA_HOME", "data"}}),
         {},
         "",
         "{t}/home/.local/share/cuvo/recipes"},
        {"default under an empty XDG_DATA_HOME",
         {},
         with({{"XDG_DATA_HOME", ""}}),
         {},
         "",
         "{t}/home/.local/share/cuvo/recipes"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testing_support::TemporaryFolder folder("cuvo-location");
        if (testCase.configPath) {
            const fs::path config = folder / *testCase.configPath;
            if (testCase.configPath->ends_with('/')) {
                fs::create_directories(config);
            } else {
                fs::create_directories(config.parent_path());
                std::ofstream(config, std::ios::binary) << testCase.configText;
            }
        }
        std::map<std::string, std::string> environment;
        for (const auto& [name, value] : testCase.environment)
            environment[name] = expanded(value, folder.path());
        const auto lookUp = [&environment](const std::string& name) -> std::optional<std::string> {
            const auto found = environment.find(name);
            if (found == environment.end())
                return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(store::RecipesLocation::recipesDir(testCase.flag, lookUp),
                  fs::path(expanded(testCase.expected, folder.path())));
    }
}

} // namespace
