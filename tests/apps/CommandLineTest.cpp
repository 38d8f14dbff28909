// The command-line reader that cuvo-import and cuvo-share share: options and operands in the order
// given, the usual spellings, and each program's own wording of a wrong option.

#include "CommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo;
using apps::CommandLine::Word;

namespace {

const std::vector<apps::CommandLine::Option> options{
    {"--url", "URL", "the address"},
    {"--link", "", "a flag"},
};

constexpr apps::CommandLine::Complaints complaints{
    .unknownOption = "unknown option '{}'",
    .missingValue = "{} needs a value",
    .unexpectedValue = "option '{}' takes no value",
};

std::vector<std::pair<std::string, std::string>> read(const std::vector<std::string>& words) {
    std::vector<std::pair<std::string, std::string>> result;
    for (const Word& word : apps::CommandLine::read(options, words, complaints).words)
        result.emplace_back(word.option, word.value);
    return result;
}

} // namespace

TEST(CommandLine, ReadsOptionsAndOperandsInTheOrderGiven) {
    using Read = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::vector<std::string> words;
        Read expected;
    } cases[] = {
        {"value as the next word",
         {"a.html", "--url", "https://e.org/", "b.html"},
         {{"", "a.html"}, {"--url", "https://e.org/"}, {"", "b.html"}}},
        {"value after an equals sign",
         {"--url=https://e.org/?a=b"},
         {{"--url", "https://e.org/?a=b"}}},
        {"a value that starts with a dash", {"--url", "-x"}, {{"--url", "-x"}}},
        {"a flag", {"--link", "-"}, {{"--link", ""}, {"", "-"}}},
        {"a lone dash is standard input", {"-"}, {{"", "-"}}},
        {"a double dash ends the options",
         {"--link", "--", "--url", "-"},
         {{"--link", ""}, {"", "--url"}, {"", "-"}}},
        {"an option given twice", {"--url", "a", "--url", "b"}, {{"--url", "a"}, {"--url", "b"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.words), c.expected) << c.name;

    auto arguments =
        apps::CommandLine::read(options, {"--url", "a", "x", "--url", "b"}, complaints);
    EXPECT_EQ(arguments.value("--url"), "b") << "the last value given counts";
    EXPECT_FALSE(arguments.has("--link"));
    EXPECT_EQ(arguments.operands(), std::vector<std::string>{"x"});
}

TEST(CommandLine, AWrongOptionIsAUsageErrorInTheProgramsWords) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {{"--colour"}, "unknown option '--colour'"},        {{"-x"}, "unknown option '-x'"},
        {{"--colour=red"}, "unknown option '--colour'"},    {{"a", "--url"}, "--url needs a value"},
        {{"--link=yes"}, "option '--link' takes no value"},
    };
    for (const Case& c : cases) {
        try {
            read(c.words);
            ADD_FAILURE() << c.message << ": no error";
        } catch (const apps::CommandLine::UsageError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(CommandLine, HelpIsAskedForOnlyBeforeTheOptionsEnd) {
    using apps::CommandLine::asksForHelp;
    EXPECT_TRUE(asksForHelp({"--colour", "--help"}));
    EXPECT_TRUE(asksForHelp({"a", "-h"}));
    EXPECT_FALSE(asksForHelp({"--", "--help"}));
    EXPECT_FALSE(asksForHelp({"--helpful"}));
}

TEST(CommandLine, TheSingleOperandIsRequiredAndAlone) {
    auto single = [](const std::vector<std::string>& words) {
        return apps::CommandLine::singleOperand(apps::CommandLine::read(options, words, complaints),
                                                "FILE");
    };
    EXPECT_EQ(single({"--link", "a.pdf"}), "a.pdf");
    EXPECT_THROW(single({"--link"}), apps::CommandLine::UsageError);
    EXPECT_THROW(single({"a.pdf", "b.pdf"}), apps::CommandLine::UsageError);
}

TEST(CommandLine, OneOrMoreOperandsComeInTheOrderGiven) {
    auto operands = [](const std::vector<std::string>& words) {
        return apps::CommandLine::oneOrMoreOperands(
            apps::CommandLine::read(options, words, complaints), "FILE");
    };
    EXPECT_EQ(operands({"b.png", "--link", "a.png", "-"}),
              (std::vector<std::string>{"b.png", "a.png", "-"}));
    EXPECT_THROW(operands({"--link"}), apps::CommandLine::UsageError);
}
