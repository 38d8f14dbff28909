/*
 * Tests platform::Regex, a compiled pattern that searches UTF-8 text and reports matches as byte
 * offsets plus numbered or named groups. Each test builds a Regex, or a LazyRegex that compiles on
 * first call, and checks one side of it: byte offsets, Unicode classes and inline flags,
 * whole-text versus search matching, repeated matches, replacement syntax, the backtracking limit,
 * and sharing across threads. Several tests add ill-formed bytes to check that offsets and
 * captured text still point into the caller's own string.
 */
#include "cuvo/platform/Regex.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace cuvo;

using platform::Regex;

// begin is compared with std::string::find, which counts bytes, so a multi-byte character before
// "45" would shift a character index but not these offsets.
TEST(Regex, OffsetsAreUtf8ByteOffsets) {
    platform::Regex regex("(\\d+)\\s*(min|h)");
    const std::string text = "Cuisson\xC2\xA0: 45 min";
    auto match = regex.firstMatch(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->begin, text.find("45"));
    EXPECT_EQ(match->end, text.size());
    EXPECT_EQ(match->text, "45 min");
    EXPECT_EQ(match->group(1), "45");
    EXPECT_EQ(match->group(2), "min");
}

TEST(Regex, UnicodeClassesAndFlags) {
    EXPECT_TRUE(platform::Regex("^\\w+$").matchesWhole("cr\xC3\xA8me"));
    EXPECT_TRUE(platform::Regex("\\bb\\b").isFound("a b c"));
    EXPECT_TRUE(platform::Regex("^\\s$").matchesWhole("\xE2\x80\x83")); // em space
    EXPECT_TRUE(platform::Regex("\\d").isFound("\xD9\xA3"));            // Arabic-Indic digit
    EXPECT_TRUE(platform::Regex("(?i)STEP").isFound("step 1"));
    EXPECT_TRUE(platform::Regex("(?i)k").isFound("\xE2\x84\xAA")); // Kelvin sign folds to k
    EXPECT_TRUE(platform::Regex("(?is)a.b").isFound("A\nB"));
    EXPECT_FALSE(platform::Regex("a.b").isFound("a\nb"));
    EXPECT_TRUE(platform::Regex("(?<=\\$)\\d+").isFound("$12"));
}

// isFound accepts a match anywhere in the text, while matchesWhole and wholeMatch need the pattern
// to cover all of it; "\d+" needs at least one digit, so the empty string fails.
TEST(Regex, WholeMatchVersusSearch) {
    platform::Regex regex("\\d+");
    EXPECT_TRUE(regex.isFound("abc 12"));
    EXPECT_FALSE(regex.matchesWhole("abc 12"));
    EXPECT_TRUE(regex.matchesWhole("12"));
    EXPECT_FALSE(regex.wholeMatch(""));
}

// With an alternation, only the group of the taken branch is set, and the other reads as absent.
// For "x*" on "ab", the empty matches fall at offsets 0, 1 and 2, which gives the count of 3.
TEST(Regex, AllMatchesAndAbsentGroups) {
    auto matches = platform::Regex("(a)|(b)").allMatches("xaby");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].group(1), "a");
    EXPECT_FALSE(matches[0].group(2));
    EXPECT_FALSE(matches[1].group(1));
    EXPECT_EQ(matches[1].group(2), "b");
    // Empty matches advance instead of repeating.
    EXPECT_EQ(platform::Regex("x*").allMatches("ab").size(), 3u);
}

TEST(Regex, ReplacingAll) {
    platform::Regex regex("(\\w+)@(\\w+)");
    EXPECT_EQ(regex.replacingAll("a@b, c@d", "$2@$1"), "b@a, d@c");
    // A backslash makes the dollar literal, so the whole match "a@b" becomes the two characters
    // "$1".
    EXPECT_EQ(regex.replacingAll("a@b", "\\$1"), "$1");
    EXPECT_EQ(regex.replacingAll("a@b", "[$0]"), "[a@b]");
    EXPECT_EQ(regex.replacingAll("a@b", "$12"), "a2"); // group 12 does not exist
    // ${name} refers to a named group the same way $n refers to a numbered one.
    EXPECT_EQ(platform::Regex("(?<user>\\w+)@").replacingAll("me@x", "${user}:"), "me:x");
    EXPECT_EQ(regex.replacingAll("a@b", "$9"), "a@b"); // bad group: unchanged
    EXPECT_EQ(platform::Regex("\\s+").replacingAll(" a \xC2\xA0 b ", " "), " a b ");
    // The callback form builds each replacement from the match itself, here wrapping each digit in
    // angle brackets.
    EXPECT_EQ(platform::Regex("\\d").replacingAll(
                  "a1b22", [](const platform::RegexMatch& m) { return "<" + m.text + ">"; }),
              "a<1>b<2><2>");
}

TEST(Regex, InvalidPatternThrows) {
    EXPECT_THROW(platform::Regex("(unclosed"), std::invalid_argument);
}

// The nested quantifier, with a trailing '!' that never lets $ match, makes backtracking grow very
// fast; once the limit is hit, every operation reports no match, and replacingAll hands back the
// text unchanged instead of throwing.
TEST(Regex, CatastrophicBacktrackingCountsAsNoMatch) {
    const std::string text = std::string(64, 'a') + "!";
    // A short limit keeps the test quick; the default behaves the same, only later.
    platform::Regex regex("^(a+)+$", 20);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(regex.isFound(text));
    EXPECT_FALSE(regex.firstMatch(text));
    EXPECT_TRUE(regex.allMatches(text).empty());
    EXPECT_EQ(regex.replacingAll(text, "x"), text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The default limit still ends the search.
    EXPECT_FALSE(platform::Regex("^(a+)+$").isFound(text));
}

TEST(Regex, IllFormedInputDoesNotBreakMatching) {
    auto match = platform::Regex("b+").firstMatch("a\xFF"
                                                  "bb");
    ASSERT_TRUE(match);
    // Offset 2 counts 'a' and the ill-formed byte as one byte each, so the bad byte neither stops
    // the search nor moves the offsets.
    EXPECT_EQ(match->begin, 2u);
    EXPECT_EQ(match->text, "bb");
}

TEST(Regex, SharedAcrossThreadsIsSafe) {
    const platform::Regex regex("(\\d+) g");
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (regex.firstMatch("flour 250 g")->group(1) == "250")
                    ++found;
        });
    for (auto& thread : threads)
        thread.join();
    // Four threads each search 200 times, so 800 means every search on the one const Regex
    // succeeded.
    EXPECT_EQ(found, 800);
}

TEST(Regex, LazyRegexCompilesOnceForAllThreads) {
    static const platform::LazyRegex lazy{"(\\d+) g"};
    std::vector<std::thread> threads;
    std::vector<const platform::Regex*> seen(4);
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread records the address it gets, so the loop below can check that all four
            // threads got one shared compiled object.
            seen[t] = &lazy();
            if (lazy().firstMatch("flour 250 g")->group(1) == "250")
                ++found;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(found, 4);
    for (const platform::Regex* regex : seen)
        EXPECT_EQ(regex, &lazy());
    // Building a LazyRegex with a bad pattern does not throw; the error only comes when it is
    // first called and compiles.
    const platform::LazyRegex refused{"("};
    EXPECT_THROW(refused(), std::invalid_argument);
}

TEST(Regex, OffsetsStayExactFarIntoLargeNonAsciiText) {
    // Mixed one- to four-byte characters, with numbered markers to find.
    std::string text;
    std::vector<std::size_t> expected;
    for (int i = 0; i < 3000; ++i) {
        text += "cr\xC3\xA8me \xE2\x80\x94 \xF0\x9F\x8D\xB0 ";
        // The expected offset is the byte length just before each "[" marker, so later mismatches
        // show up as drift.
        expected.push_back(text.size());
        text += "[" + std::to_string(i) + "]";
    }
    text += "\xFF tail";
    auto matches = platform::Regex("\\[(\\d+)\\]").allMatches(text);
    ASSERT_EQ(matches.size(), expected.size());
    // Stepping by 97 samples the 3000 matches from start to end without checking each one.
    for (std::size_t i = 0; i < matches.size(); i += 97) {
        EXPECT_EQ(matches[i].begin, expected[i]);
        EXPECT_EQ(matches[i].group(1), std::to_string(i));
    }
    auto last = platform::Regex("\\[(2999)\\](\\W+)(tail)").firstMatch(text);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->begin, expected.back());
    EXPECT_EQ(last->end, text.size());
    // The ill-formed byte matches as one character; the match holds the text's own bytes.
    EXPECT_EQ(last->group(2), "\xFF ");
    // A group captured in a lookbehind lies before the match.
    // One non-ASCII character, then a long ASCII stretch.
    const std::string stretch = "\xC3\xA9" + std::string(100000, 'a') + "[end]";
    // Five is the length of "[end]", which sits at the very end of the stretch.
    EXPECT_EQ(platform::Regex("\\[end\\]").firstMatch(stretch)->begin, stretch.size() - 5);
    auto lookbehind = platform::Regex("(?<=(\xF0\x9F\x8D\xB0) )\\[2999\\]").firstMatch(text);
    ASSERT_TRUE(lookbehind);
    EXPECT_EQ(lookbehind->group(1), "\xF0\x9F\x8D\xB0");
}
