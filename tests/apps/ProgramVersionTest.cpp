// "--version" on each program: the project's version on standard output, whatever else is on the
// command line, and nothing started.

#include "Version.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

TEST(ProgramVersion, EachProgramPrintsItsNameAndTheProjectVersion) {
    ASSERT_TRUE(std::regex_match(std::string(cuvo::apps::Version::number()),
                                 std::regex(R"(\d+\.\d+\.\d+)")))
        << cuvo::apps::Version::number();
    const struct Case {
        const char* program;
        std::vector<std::string> arguments;
    } cases[] = {
        {"cuvo-import", {"--version"}},
        {"cuvo-share", {"--version"}},
        // Asked for, the version wins over items and options that would start a sheet.
        {"cuvo-share", {"--model", "m", "https://example.invalid/", "--version"}},
        {"cuvo-save", {"--version"}},
        {"cuvo-save", {"--list", "--version"}},
        {"cuvo-native-host", {"--version"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + (" " + c.arguments.back()));
        std::vector<std::string> command = {
            (testing_support::binaryDir() / "apps" / c.program).string()};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        // Standard input is empty: the native host must not wait for a message.
        const auto run =
            testing_support::runProgram(command, std::nullopt, std::chrono::seconds(20));
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, cuvo::apps::Version::line(c.program));
        EXPECT_EQ(run.errors, "");
    }
}

} // namespace
