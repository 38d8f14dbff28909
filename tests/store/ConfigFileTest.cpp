#include "cuvo/store/ConfigFile.h"

#include <gtest/gtest.h>
#include <map>

using namespace cuvo;

TEST(ConfigFile, TheLastNonEmptyValueOfAKeyWins) {
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> value;
    } cases[] = {
        {"empty", "", std::nullopt},
        {"one line", "color=blue", "blue"},
        {"blanks and a carriage return", " \tcolor \t= light blue \r\n", "light blue"},
        {"the last line wins", "color=blue\ncolor=red\n", "red"},
        {"an empty value does not count", "color=blue\ncolor=\ncolor =  \n", "blue"},
        {"comments", "# color=red\n  # color=green\ncolor=blue", "blue"},
        {"another key", "colour=blue\ncolors=red\n", std::nullopt},
        {"no equals sign", "color\ncolor blue\n", std::nullopt},
        {"an equals sign in the value", "color=a=b", "a=b"},
        {"byte order mark", "\xEF\xBB\xBF color=blue", "blue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store::ConfigFile::value(c.text, "color"), c.value);
    }
}

TEST(ConfigFile, IsFoundUnderXdgConfigHomeElseUnderHome) {
    const auto environment = [](std::map<std::string, std::string> variables) {
        return [variables](const std::string& name) -> std::optional<std::string> {
            const auto found = variables.find(name);
            if (found == variables.end())
                return std::nullopt;
            return found->second;
        };
    };
    EXPECT_EQ(store::ConfigFile::location(environment({{"HOME", "/home/cook"}})),
              "/home/cook/.config/cuvo/cuvo.conf");
    EXPECT_EQ(store::ConfigFile::location(
                  environment({{"HOME", "/home/cook"}, {"XDG_CONFIG_HOME", "/etc/xdg-cook"}})),
              "/etc/xdg-cook/cuvo/cuvo.conf");
    EXPECT_EQ(store::ConfigFile::location(
                  environment({{"HOME", "/home/cook"}, {"XDG_CONFIG_HOME", "relative"}})),
              "/home/cook/.config/cuvo/cuvo.conf");
}
