#include "cuvo/platform/Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cuvo::platform::Text;

TEST(Text, FromBytesReplacesIllFormedSequencesThatIsWellFormedFinds) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC3", "\xEF\xBF\xBD"}, // truncated at the end
        {"\xE2\x82"
         "x",
         "\xEF\xBF\xBD"
         "x"},                                                    // maximal subpart: one U+FFFD
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // encoded surrogate
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromBytes(c.bytes), c.expected) << c.bytes;
        EXPECT_EQ(isWellFormed(c.bytes), c.bytes == c.expected) << c.bytes;
    }
}

TEST(Text, CharacterCountsGraphemeClusters) {
    struct Case {
        std::string text;
        std::size_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\r\nb", 3},                                       // CR LF is one character
        {"e\xCC\x81", 1},                                    // e + combining acute
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},             // thumbs up + skin tone
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},             // flag: two regional indicators
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x8D\xB3", 1}, // ZWJ sequence (cook)
        {"\xED\x95\x9C\xEA\xB5\xAD", 2},                     // Hangul syllables
        {"x\xFFy", 3},                                       // an ill-formed byte counts once
        {"cr\xC3\xA8me\r\n", 6},                             // precomposed letters
        {"a\xC2\xAD"
         "b",
         3},                                         // soft hyphen stands alone
        {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 1}, // conjoining jamo L V T
        {"\xE0\xA4\x95\xE0\xA4\xBF", 1},             // Devanagari ka + vowel sign
    };
    for (const auto& c : cases)
        EXPECT_EQ(characterCount(c.text), c.count) << c.text;
}

TEST(Text, CharacterPrefixKeepsClustersWhole) {
    EXPECT_EQ(characterPrefix("abcdef", 3), "abc");
    EXPECT_EQ(characterPrefix("ab", 5), "ab");
    EXPECT_EQ(characterPrefix("ab", 0), "");
    EXPECT_EQ(characterPrefix("a\r\nb", 2), "a\r\n");
    EXPECT_EQ(characterPrefix("e\xCC\x81tude", 1), "e\xCC\x81");
    EXPECT_EQ(characterPrefix("abc\xCC\x81"
                              "d",
                              2),
              "ab");
    EXPECT_EQ(characterPrefix("abc\xCC\x81"
                              "d",
                              3),
              "abc\xCC\x81"); // the mark joins the c
    EXPECT_EQ(characterPrefix("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
    EXPECT_EQ(characterPrefix("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDok", 2),
              "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDo");
}

TEST(Text, LowercasingIsFullAndLocaleIndependent) {
    EXPECT_EQ(lowercased("Hello WORLD 42"), "hello world 42");
    EXPECT_EQ(lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9"); // ÉTÉ
    EXPECT_EQ(lowercased("I\xCC\x87"), "i\xCC\x87");                 // no Turkish rules
    EXPECT_EQ(lowercased("\xC4\xB0"), "i\xCC\x87");                  // İ → i + dot (full)
    EXPECT_EQ(lowercased("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");   // final sigma
}

TEST(Text, ASCIIFoldingChangesOnlyAToZ) {
    // "É" and "ſ" keep their bytes: only the full mapping may change characters outside ASCII.
    EXPECT_EQ(asciiLowercased("<TITLE> \xC3\x89 \xC5\xBF Zz@[`{"),
              "<title> \xC3\x89 \xC5\xBF zz@[`{");
    EXPECT_TRUE(startsWithIgnoringASCIICase("Recipe", "recipe"));
    EXPECT_TRUE(startsWithIgnoringASCIICase("YIELDS: 4", "yield"));
    EXPECT_TRUE(startsWithIgnoringASCIICase("anything", ""));
    EXPECT_FALSE(startsWithIgnoringASCIICase("Rec", "recipe"));
    EXPECT_FALSE(startsWithIgnoringASCIICase("\xC5\xBF"
                                             "erves",
                                             "serves")); // long s is not s here
}

TEST(Text, SplitKeepsEmptyPieces) {
    struct Case {
        std::string_view text, separator;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a\n", "\n", {"a", ""}},
        {"", "\n", {""}},
        {"no separator", ",", {"no separator"}},
        {"Ann \xE2\x80\xA2 Bo \xE2\x80\xA2 Cy", "\xE2\x80\xA2", {"Ann ", " Bo ", " Cy"}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split(c.text, c.separator), c.parts) << c.text;
}

// What a terminal would read as a command goes; the text around it, and characters that only look
// alike (U+2028, a C1 code's bytes inside another character), stay.
TEST(Text, ControlCharactersAreRemovedAndLineBreaksKeptWhereAsked) {
    struct Case {
        std::string text;
        std::string kept;     // LineBreaks::kept
        std::string asSpaces; // LineBreaks::asSpaces
    };
    const Case cases[] = {
        {"Lemon Tart", "Lemon Tart", "Lemon Tart"},
        {"\x1b[31mred\x1b[0m", "[31mred[0m", "[31mred[0m"},
        {"bell\x07 rings", "bell rings", "bell rings"},
        {std::string("nul\0in", 6), "nulin", "nulin"},
        {"csi \xc2\x9b"
         "2J del\x7f end",
         "csi 2J del end", "csi 2J del end"},
        {"a\tb", "a b", "a b"},
        {"one\ntwo\r\nthree\rfour\x0b"
         "five\x0c"
         "six\xc2\x85seven",
         "one\ntwo\nthree\nfour\nfive\nsix\nseven", "one two three four five six seven"},
        {"line\xe2\x80\xa8sep \xc3\xa9t\xc3\xa9 \xe2\x82\xac",
         "line\xe2\x80\xa8sep \xc3\xa9t\xc3\xa9 \xe2\x82\xac",
         "line\xe2\x80\xa8sep \xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
        {"broken \x9b"
         "2J \xc2",
         "broken \xef\xbf\xbd"
         "2J \xef\xbf\xbd",
         "broken \xef\xbf\xbd"
         "2J \xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutControlCharacters(c.text, LineBreaks::kept), c.kept) << c.text;
        EXPECT_EQ(withoutControlCharacters(c.text, LineBreaks::asSpaces), c.asSpaces) << c.text;
    }
}

TEST(Text, TrimmingUsesWhitespaceAndNewlineSets) {
    const std::string nbsp = "\xC2\xA0", lineSeparator = "\xE2\x80\xA8", nel = "\xC2\x85";
    EXPECT_EQ(trimmed(" \t" + nbsp + "a b" + nbsp + "\t "), "a b");
    EXPECT_EQ(trimmed("\n a \n"), "\n a \n");
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(trimmedIncludingNewlines("\r\n\v\f" + nel + lineSeparator + " a\nb \n"), "a\nb");
    EXPECT_EQ(trimmedIncludingNewlines("\xE2\x80\x8B"
                                       "a"),
              "\xE2\x80\x8B"
              "a"); // ZWSP is Cf
}

TEST(Text, CharacterClassesFollowUnicodeProperties) {
    struct Case {
        char32_t c;
        bool letter, lowercase, alphanumeric, whitespace, newline;
    };
    const Case cases[] = {
        {U'a', true, true, true, false, false},
        {U'Z', true, false, true, false, false},
        {U'7', false, false, true, false, false},
        {U'\u0301', true, false, true, false, false},  // combining acute: a mark
        {U'\u0E31', true, false, true, false, false},  // Thai vowel sign: a mark
        {U'\u00BD', false, false, true, false, false}, // ½ is a number (No)
        {U'\u0663', false, false, true, false, false}, // Arabic-Indic three
        {U'\u00E9', true, true, true, false, false},
        {U'\u00AA', true, true, true, false, false}, // ª: lower-case by property
        {U'\u4E2D', true, false, true, false, false},
        {U'-', false, false, false, false, false},
        {U'\u2022', false, false, false, false, false},
        {U'\t', false, false, false, true, false},
        {U'\u3000', false, false, false, true, false},
        {U'\u2028', false, false, false, false, true},
        {U'\u0085', false, false, false, false, true},
        {U'\u000B', false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(isLetter(c.c), c.letter);
        EXPECT_EQ(isLowercaseLetter(c.c), c.lowercase);
        EXPECT_EQ(isAlphanumeric(c.c), c.alphanumeric);
        EXPECT_EQ(isWhitespace(c.c), c.whitespace);
        EXPECT_EQ(isNewline(c.c), c.newline);
    }
    EXPECT_TRUE(containsLetter("12 \xCC\x81"));
    EXPECT_FALSE(containsLetter("12 - 3"));
}

TEST(Text, CanonicalEquivalence) {
    EXPECT_TRUE(canonicallyEqual("caf\xC3\xA9", "cafe\xCC\x81"));
    EXPECT_TRUE(canonicallyEqual("\xE1\xBA\xA1\xCC\x82", "a\xCC\x82\xCC\xA3")); // mark order
    EXPECT_FALSE(canonicallyEqual("cafe", "caf\xC3\xA9"));
    EXPECT_FALSE(canonicallyEqual("\xEF\xAC\x81", "fi")); // ligature: compatibility only
    EXPECT_EQ(canonicalForm("cafe\xCC\x81"), "caf\xC3\xA9");
}

TEST(Text, CodePointsRoundTrip) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\xB3";
    std::u32string points;
    forEachCodePoint(text, [&](char32_t c) { points += c; });
    EXPECT_EQ(points, U"a\u00E9\u20AC\U0001F373");
    std::string back;
    for (char32_t c : points)
        back += fromCodePoint(c);
    EXPECT_EQ(back, text);
    EXPECT_EQ(fromCodePoint(0xD800), "\xEF\xBF\xBD");
}
