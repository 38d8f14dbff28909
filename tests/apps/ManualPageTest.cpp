// The manual pages in man/: each renders without a warning, and each mentions every option that
// its program's help lists, so that an option added to a program is not missing from its page.

#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path page(const std::string& program) {
    return testing_support::sourceDir() / "man" / (program + ".1");
}

// The page as plain text, on lines long enough and without hyphenation, so that an option is
// never broken across lines.
std::string renderedText(const fs::path& page) {
    const auto run = testing_support::runProgram(
        {"/usr/bin/groff", "-man", "-Tascii", "-P-cbou", "-rLL=500n", "-rHY=0", page.string()});
    EXPECT_EQ(run.status, 0) << run.errors;
    return run.output;
}

std::set<std::string> optionsIn(const std::string& text) {
    static const std::regex option(R"(--[a-z][a-z-]*)");
    std::set<std::string> options;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), option);
         match != std::sregex_iterator(); ++match)
        options.insert(match->str());
    return options;
}

const struct Program {
    const char* name;
    // The help texts: the program's, and each command's.
    std::vector<std::vector<std::string>> helps;
} programs[] = {
    {"cuvo-share", {{"--help"}}},
    {"cuvo-import",
     {{"--help"}, {"page", "--help"}, {"url", "--help"}, {"file", "--help"}, {"lines", "--help"}}},
    {"cuvo-save", {{"--help"}}},
    {"cuvo-native-host", {{"--help"}}},
};

TEST(ManualPage, RendersWithoutWarnings) {
    for (const auto& program : programs) {
        SCOPED_TRACE(program.name);
        const auto run = testing_support::runProgram(
            {"/usr/bin/groff", "-man", "-ww", "-z", page(program.name).string()});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
        const std::string text = renderedText(page(program.name));
        EXPECT_NE(text.find("NAME\n       " + std::string(program.name) + " - "), std::string::npos)
            << "the NAME line that whatis and apropos read:\n"
            << text;
    }
}

TEST(ManualPage, MentionsEveryOptionOfItsProgramsHelp) {
    for (const auto& program : programs) {
        SCOPED_TRACE(program.name);
        const std::set<std::string> documented = optionsIn(renderedText(page(program.name)));
        std::set<std::string> listed;
        for (const auto& arguments : program.helps) {
            std::vector<std::string> command = {
                (testing_support::binaryDir() / "apps" / program.name).string()};
            command.insert(command.end(), arguments.begin(), arguments.end());
            const auto run =
                testing_support::runProgram(command, std::nullopt, std::chrono::seconds(20));
            ASSERT_EQ(run.status, 0) << run.errors;
            listed.merge(optionsIn(run.output));
        }
        EXPECT_GE(listed.size(), 2u) << "--help and --version at least";
        for (const auto& option : listed)
            EXPECT_TRUE(documented.contains(option)) << option;
    }
}

} // namespace
