/*
 * Checks the Text helpers that convert between UTF-8 and UTF-16, truncate, compare without case,
 * trim and escape. The strings are UTF-8, but lengths, limits and ordering are counted in UTF-16
 * units, so many rows sit where the two disagree: surrogate pairs, letters that change their byte
 * length and malformed bytes. The case tests tie the functions together: equality, a comparison
 * result of zero and equal upper-cased forms must give the same answer for the same pair. One of
 * them takes its rows from the table in support/IgnoreCaseRows.h.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/Text.h"
#include "support/IgnoreCaseRows.h"

namespace quorvane {
namespace {

TEST(TextConversion, MalformedUtf8BecomesReplacementPerMaximalSubpart) {
    struct Row {
        const char* name;
        std::string utf8;
        std::u16string expected;
    };
    // One U+FFFD stands for the longest start that could still have become a character. E2 82
    // could, so it gives one; E0 must be followed by A0 to BF, so in E0 80 AF each byte fails
    // alone and gives three. F4 allows 80 to 8F next, which makes F4 8F BF BF the highest code
    // point and F4 90 an error.
    const std::vector<Row> rows = {
        {"ascii", "abc", u"abc"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"é€\U0001F600"},
        {"lone continuation byte",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"invalid lead byte",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"sequence cut by the end", "a\xE2\x82", u"a\uFFFD"},
        {"four-byte sequence cut by the end", "\xF0\x9F\x98", u"\uFFFD"},
        {"sequence cut by an ascii letter", "\xE2\x82z", u"\uFFFDz"},
        {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, Text::ToUtf16(row.utf8));
        // The length is computed from the UTF-8 and must match the real conversion for malformed
        // input too. The nine bytes of the second row count as four units: one, one and a pair.
        EXPECT_EQ(row.expected.size(), Text::Utf16Length(row.utf8));
    }
}

TEST(TextConversion, LoneSurrogatesBecomeReplacement) {
    struct Row {
        const char* name;
        std::u16string utf16;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"pair", u"a\U0001F600", "a\xF0\x9F\x98\x80"},
        {"lone high at the end", std::u16string(u"a") + char16_t(0xD83D), "a\xEF\xBF\xBD"},
        {"lone low", std::u16string(1, char16_t(0xDE00)) + u"b",
         "\xEF\xBF\xBD"
         "b"},
        {"halves reversed", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high followed by a letter", std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, Text::ToUtf8(row.utf16));
    }
}

TEST(TextConversion, NonAsciiRoundTripsUnchanged) {
    // The last character is given as raw UTF-8 bytes beside typed letters, so the test needs the
    // compiler to encode narrow literals as UTF-8.
    const std::string text = "Ж ÿ Σ ł € \U0001F600 \xE4\xB8\xAD";
    EXPECT_EQ(text, Text::ToUtf8(Text::ToUtf16(text)));
}

TEST(TextTruncate, CountsUtf16UnitsAndNeverSplitsAPair) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t maxUnits;
        std::string expected;
    };
    // The emoji row has four units: a, high half, low half, b. A limit of 2 falls between the
    // halves and gives only "a", so a result can be one unit shorter than the limit.
    const std::vector<Row> rows = {
        {"shorter than the limit", "abc", 10, "abc"},
        {"exactly the limit", "abc", 3, "abc"},
        {"cut in ascii", "abcdef", 4, "abcd"},
        {"zero units", "abc", 0, ""},
        {"two-byte letters count one unit each", "ééé", 2, "éé"},
        {"cut between the halves drops the pair", "a\U0001F600b", 2, "a"},
        {"the pair fits whole", "a\U0001F600b", 3, "a\U0001F600"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, Text::TruncateUtf16(row.text, row.maxUnits));
    }
}

TEST(TextCase, EqualsIgnoreCaseFollowsSimpleUpperCaseMapping) {
    struct Row {
        const char* name;
        std::string a;
        std::string b;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"ascii letters", "Explorer.EXE", "explorer.exe", true},
        {"ascii differs", "explorer.exe", "explorer.exf", false},
        {"lengths differ", "abc", "abcd", false},
        {"both empty", "", "", true},
        {"brackets are no letters", "[", "{", false},
        {"at sign is no letter", "@", "`", false},
        {"latin-1", "àéîõüç", "ÀÉÎÕÜÇ", true},
        {"y with diaeresis maps outside latin-1", "ÿ", "Ÿ", true},
        {"division and multiplication signs differ", "÷", "×", false},
        {"micro sign upper-cases to capital mu", "µ", "Μ", true},
        {"latin extended-a even pairs", "āăąćđ", "ĀĂĄĆĐ", true},
        {"latin extended-a odd pairs", "ĺłńňžź", "ĹŁŃŇŽŹ", true},
        {"dotless i is not I", "ı", "I", false},
        {"long s is not S", "ſ", "S", false},
        {"sharp s has no simple upper case", "ß", "SS", false},
        {"greek", "αβγδω", "ΑΒΓΔΩ", true},
        {"greek final sigma", "ς", "Σ", true},
        {"greek with tonos", "άέήίόύώ", "ΆΈΉΊΌΎΏ", true},
        {"cyrillic", "жизнь", "ЖИЗНЬ", true},
        {"cyrillic with extensions", "ёђџ", "ЁЂЏ", true},
        {"cyrillic pairs above U+0460", "ѣґӂӑ", "ѢҐӁӐ", true},
        {"mixed ascii and non-ascii", "Café.json", "CAFÉ.JSON", true},
        {"pairs compare by their units", "\U0001F600", "\U0001F600", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, Text::EqualsIgnoreCase(row.a, row.b));
        // Must agree with equality, or a container ordered by one and a search using the other
        // would see different duplicates.
        EXPECT_EQ(row.expected, Text::CompareIgnoreCase(row.a, row.b) == 0);
    }
}

TEST(TextCase, EveryComparisonIgnoresCaseInEveryScript) {
    for (const IgnoreCaseRow& row : IgnoreCaseRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.equal, Text::EqualsIgnoreCase(row.a, row.b));
        EXPECT_EQ(row.equal, Text::CompareIgnoreCase(row.a, row.b) == 0);
        // The added "x" makes the text longer than the suffix. In an unequal row b must not be an
        // ending of "x" + a, or this check would fail although the code is right.
        EXPECT_EQ(row.equal, Text::EndsWithIgnoreCase("x" + row.a, row.b));
        EXPECT_EQ(row.equal, Text::ToUpperInvariant(row.a) == Text::ToUpperInvariant(row.b));
    }
}

TEST(TextCase, ToUpperInvariantMapsEachCharacterAlone) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The result can be longer than the input: U+0250 takes two bytes and its capital U+2C6F
    // three. U+10428 is a surrogate pair in UTF-16, so it has to be mapped as a whole character
    // and not unit by unit.
    const std::vector<Row> rows = {
        {"ascii", "Explorer.exe", "EXPLORER.EXE"},
        {"sharp s stays one letter", "straße", "STRAßE"},
        {"dotless i and long s stay", "ıſ", "ıſ"},
        {"a character beyond the basic plane", "\U00010428", "\U00010400"},
        {"a letter that grows by one byte", "\u0250", "\u2C6F"},
        {"malformed bytes become replacements",
         "a\x80"
         "b",
         "A\uFFFD"
         "B"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, Text::ToUpperInvariant(row.text));
    }
}

TEST(TextCase, CompareIgnoreCaseOrdersUpperCasedUnits) {
    struct Row {
        const char* name;
        std::string a;
        std::string b;
        int expectedSign;
    };
    // U+10428 is D801 DC28 and upper-cases to D801 DC00, which sorts before D801 DC01. Without the
    // mapping DC28 would sort after it and the sign would be reversed.
    const std::vector<Row> rows = {
        {"letters", "apple", "BANANA", -1},
        {"prefix first", "ab", "ABC", -1},
        {"longer after", "abc", "AB", 1},
        // Upper-casing puts letters below "_" (0x5F), which lower-casing would not.
        {"underscore after letters", "_", "a", 1},
        {"by code unit, not by alphabet", "é", "z", 1},
        {"equal", "Ärger", "äRGER", 0},
        {"equal beyond the basic plane", "\U00010428x", "\U00010400X", 0},
        {"pairs by their upper-cased values", "\U00010428", "\U00010401", -1},
        // A pair sorts as its high surrogate, below U+E000 although its value is higher.
        {"a pair before fullwidth letters", "\U00010428", "ｚ", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int result = Text::CompareIgnoreCase(row.a, row.b);
        // Reduces the result to -1, 0 or 1, since only its sign is checked.
        EXPECT_EQ(row.expectedSign, (result > 0) - (result < 0));
        // Swapping the arguments must reverse the sign, which sorting relies on.
        const int reversed = Text::CompareIgnoreCase(row.b, row.a);
        EXPECT_EQ(-row.expectedSign, (reversed > 0) - (reversed < 0));
    }
}

TEST(TextCase, EndsWithIgnoreCase) {
    struct Row {
        const char* name;
        std::string text;
        std::string suffix;
        bool expected;
    };
    // A match must begin at a character boundary: in C3 A9 62 the two-byte suffix would start at
    // A9, the second half of a letter. A malformed last byte counts as a character of its own, so
    // "b" before it is not the ending. Upper-casing keeps the accent, so Ά and Α differ.
    const std::vector<Row> rows = {
        {"same case", "one.json", ".json", true},
        {"capitals", "TWO.JSON", ".json", true},
        {"a further ending", "three.json.tmp", ".json", false},
        {"suffix longer than text", "json", ".json", false},
        {"empty suffix", "abc", "", true},
        {"suffix equals text", ".Json", ".json", true},
        {"non-ascii name before the ending", "séance.JSON", ".json", true},
        {"ascii suffix over the end of a two-byte letter",
         "\xC3\xA9"
         "b",
         "ab", false},
        {"ascii suffix after a malformed byte", "ab\x80", "b", false},
        {"ascii suffix against a two-byte letter", "naïve", "ve", true},
        {"non-ascii suffix", "Ελλάδα", "ΆΔΑ", true},
        {"non-ascii suffix differs", "Ελλάδα", "ΑΔΑ", false},
        {"pair at the end", "x\U0001F600", "\U0001F600", true},
        {"pair at the end ignoring case", "x\U00010428", "\U00010400", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, Text::EndsWithIgnoreCase(row.text, row.suffix));
    }
}

TEST(TextCase, ToLowerAsciiLeavesOtherLettersAlone) {
    EXPECT_EQ("explorer.exe ÉŸ", Text::ToLowerAscii("EXPLORER.Exe ÉŸ"));
}

TEST(TextWhiteSpace, TrimRemovesTheUnicodeWhiteSpaceSetOnly) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // U+200B directly follows the run of spaces U+2000 to U+200A, so it guards the upper end of
    // that range. U+FEFF and U+180E are also left in place.
    const std::vector<Row> rows = {
        {"ascii blanks and controls", " \t\r\n\v\fabc \t", "abc"},
        {"no-break and ideographic space",
         "\xC2\xA0\xE3\x80\x80"
         "abc\xE2\x80\xAF",
         "abc"},
        {"next line and line separator",
         "\xC2\x85\xE2\x80\xA8"
         "abc\xE2\x80\xA9",
         "abc"},
        {"inner white space stays", "  a b  ", "a b"},
        {"only white space", " \xE2\x80\x82 ", ""},
        {"empty", "", ""},
        {"zero-width space is no white space",
         "\xE2\x80\x8B"
         "a",
         "\xE2\x80\x8B"
         "a"},
        {"byte-order mark is no white space",
         "\xEF\xBB\xBF"
         "a",
         "\xEF\xBB\xBF"
         "a"},
        {"mongolian vowel separator is no white space", "a\xE1\xA0\x8E", "a\xE1\xA0\x8E"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, Text::TrimUnicodeWhiteSpace(row.text));
    }
}

TEST(TextEscapeControls, WritesC0ControlsAndDeleteAsEscapesAndKeepsTheRest) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"carriage return and line feed with a forged line", "a\r\n2026-01-01 00:00:00.000 [INFO] FORGED",
         "a\\u000D\\u000A2026-01-01 00:00:00.000 [INFO] FORGED"},
        {"nul inside", std::string("a\0b", 3), "a\\u0000b"},
        {"escape, bell, tab, unit separator", "\x1B[31m\x07\t\x1F", "\\u001B[31m\\u0007\\u0009\\u001F"},
        {"delete", "x\x7Fy", "x\\u007Fy"},
        {"plain text", "Sessione 2025-03-07 14:05 'x' \\ \"q\"", "Sessione 2025-03-07 14:05 'x' \\ \"q\""},
        {"non-ASCII and C1 stay", "Caf\xC3\xA9 \xC2\x85 \xE2\x86\x92 \xF0\x9F\x98\x80",
         "Caf\xC3\xA9 \xC2\x85 \xE2\x86\x92 \xF0\x9F\x98\x80"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, Text::EscapeControls(row.text));
    }
}

}  // namespace
}  // namespace quorvane
