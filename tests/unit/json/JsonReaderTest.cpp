/*
 * Checks which JSON texts AppJsonContext reads into settings and workspaces, which it refuses, and
 * how it reports a refusal. Most tests wrap a few members with SettingsWith or WindowWith and look
 * at the resulting fields, or pass a whole text to a RefusalOf helper that turns a JsonException
 * into its message. Members the model knows are held to the rules of their type, while unknown
 * ones are skipped and need only be well-formed. The last tests pin down the path, line and byte
 * position at the end of the message, which must stay readable for any member name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/models/AppJsonContext.h"
#include "core/platform/Clock.h"
#include "support/TimeZoneScope.h"
#include "unit/json/JsonTestText.h"

namespace quorvane {
namespace {

// A tick is 100 nanoseconds, counted from 0001-01-01T00:00:00; this is 739,265 days of
// 864,000,000,000 ticks.
constexpr std::int64_t TicksOf20250115 = 638'724'960'000'000'000;  // 2025-01-15T00:00:00
constexpr std::int64_t TicksPerSecond = DateTimeOffset::TicksPerSecond;
constexpr std::int64_t TicksPerHour = 3600 * TicksPerSecond;

// Reads a settings object from the text between its braces; an empty text gives {} and so the
// defaults. A refusal is not caught here, so the JsonException ends the calling test as a failure.
AppSettings SettingsWith(const std::string& members) {
    const std::optional<AppSettings> settings = AppJsonContext::DeserializeSettings("{" + members + "}");
    // Only a root null gives no settings, which the added braces rule out; the check keeps the
    // next line from reading an empty optional.
    if (!settings) throw std::logic_error("no settings");
    return *settings;
}

// A workspace whose one window holds the given members.
WindowEntry WindowWith(const std::string& members) {
    const std::optional<Workspace> workspace =
        AppJsonContext::DeserializeWorkspace("{\"windows\": [{" + members + "}]}");
    // The order matters, because each test guards the access in the next one. The list can be
    // null, and so can an entry within it.
    if (!workspace || !workspace->Windows || workspace->Windows->size() != 1 || !workspace->Windows->front()) {
        throw std::logic_error("no window");
    }
    // Returns a copy, since the workspace that owns the entry ends with this function.
    return *workspace->Windows->front();
}

// Gives the message of the refusal, or "accepted" when the text was read, a root null included.
// Comparing with "accepted" therefore tells only whether a text was refused. Exceptions of other
// types pass through and fail the test.
std::string RefusalOfSettings(const std::string& text) {
    try {
        AppJsonContext::DeserializeSettings(text);
    } catch (const JsonException& e) {
        return e.what();
    }
    return "accepted";
}

// The workspace counterpart, used where a test needs nested objects, lists, date-times or the path
// in the message.
std::string RefusalOfWorkspace(const std::string& text) {
    try {
        AppJsonContext::DeserializeWorkspace(text);
    } catch (const JsonException& e) {
        return e.what();
    }
    return "accepted";
}

// Repeats open and close around inner: two levels of "[" and "]" around "0" give [[0]]. With zero
// levels inner is returned alone.
std::string Nested(int levels, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += inner;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

TEST(JsonReader, ReadsTheWrittenDefaultsBack) {
    // Writes a default object and reads it back, so writer and reader must agree on names and
    // formats.
    const std::optional<AppSettings> settings =
        AppJsonContext::DeserializeSettings(AppJsonContext::SerializeSettings(AppSettings{}));
    ASSERT_TRUE(settings.has_value());
    EXPECT_FALSE(settings->ActiveWorkspaceId.has_value());
    EXPECT_EQ(45, settings->CaptureIntervalSeconds);
    EXPECT_EQ((std::vector<OptString>{"explorer.exe"}), settings->NoRelaunchExeNames);
    const std::optional<Workspace> workspace =
        AppJsonContext::DeserializeWorkspace(AppJsonContext::SerializeWorkspace(Workspace{}));
    ASSERT_TRUE(workspace.has_value());
    EXPECT_EQ(OptString(""), workspace->Id);
    EXPECT_EQ(DateTimeOffset{}, workspace->CreatedUtc);
    EXPECT_EQ(0u, workspace->Windows->size());
}

TEST(JsonReader, MissingMembersKeepTheirDefaults) {
    const AppSettings settings = SettingsWith("");
    EXPECT_TRUE(settings.MonitorChangeRestore);
    EXPECT_EQ((std::vector<OptString>{"explorer.exe"}), settings.NoRelaunchExeNames);
    // The window is {}, so its nested objects come from the defaults and are present without being
    // in the text. A missing member differs in this from a null one, which leaves no value.
    const WindowEntry entry = WindowWith("");
    ASSERT_TRUE(entry.MatchKey.has_value());
    EXPECT_EQ(OptString(""), entry.MatchKey->ExePath);
    // Not all strings default to empty text: ExePath starts as "" and Aumid without a value.
    EXPECT_FALSE(entry.MatchKey->Aumid.has_value());
    ASSERT_TRUE(entry.Placement.has_value());
    EXPECT_EQ(96, entry.Placement->DpiAtCapture);
    EXPECT_TRUE(entry.Restorable);
}

TEST(JsonReader, ReadsEnumerationsByNameOrNumber) {
    struct Row {
        const char* name;
        std::string value;
        std::int32_t expected;
    };
    // Numbers are not checked against the members, so 7 is stored as it is and later code can meet
    // a value without a name. The lowest number is written as a subtraction because 2147483648
    // does not fit an int. In the ideographic space row the escape ends after four digits, U+3000,
    // and the final 1 is the number.
    const std::vector<Row> rows = {
        {"exact name", "\"Continuous\"", 1},
        {"lower case", "\"continuous\"", 1},
        {"upper case", "\"MANUAL\"", 0},
        {"number", "1", 1},
        {"number without member", "7", 7},
        {"lowest number", "-2147483648", -2147483647 - 1},
        {"number in a string", "\"1\"", 1},
        {"number in a string with spaces", "\" 1 \"", 1},
        {"signed number in a string", "\"+1\"", 1},
        {"negative number in a string", "\"-3\"", -3},
        {"number followed by controls", "\"1\\t\\r\\n\\u000B\\f\"", 1},
        {"leading non-breaking space", "\"\\u00A0Continuous\"", 1},
        {"leading ideographic space before a number", "\"\\u30001\"", 1},
        {"escaped letters", "\"\\u0043ontinuous\"", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Compared as a number, because an accepted value need not be a named member.
        EXPECT_EQ(row.expected, static_cast<std::int32_t>(SettingsWith("\"captureMode\": " + row.value).CaptureMode));
    }
}

TEST(JsonReader, CombinesEnumerationNamesJoinedByCommas) {
    struct Row {
        const char* name;
        std::string value;
        std::int32_t expected;
    };
    // Names are combined bit by bit: Light is 1 and Dark is 2, so both give 3. "Light,Light" stays
    // 1, where adding would give 2. System is 0 and changes nothing.
    const std::vector<Row> rows = {
        {"two names", "\"Light, Dark\"", 3},
        {"white space around names, mixed case", "\" light ,\\u2003DARK \"", 3},
        {"one name with trailing space", "\"Dark \"", 2},
        {"a name twice", "\"Light,Light\"", 1},
        {"the zero member with another", "\"System, Dark\"", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, static_cast<std::int32_t>(SettingsWith("\"theme\": " + row.value).Theme));
    }
}

TEST(JsonReader, RefusesEnumerationValuesOutsideTheRules) {
    // A number must be a plain integer, so 1.0 and 1e0 are refused although their value is whole.
    // White space is treated differently on the two sides of a number in a string: a non-breaking
    // space is accepted before it and refused after it. Numbers cannot be mixed with names in a
    // list.
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"unknown name", "\"Sometimes\""},
        {"empty string", "\"\""},
        {"white space only", "\" \\u00A0\""},
        {"fraction", "1.5"},
        {"integral fraction", "1.0"},
        {"exponent", "1e0"},
        {"true", "true"},
        {"null", "null"},
        {"array", "[\"Manual\"]"},
        {"number beyond the range", "2147483648"},
        {"string number beyond the range", "\"2147483648\""},
        {"string number below the range", "\"-2147483649\""},
        {"digits followed by letters", "\"1x\""},
        {"sign without digits", "\"- 1\""},
        {"number followed by a non-breaking space", "\"1\\u00A0\""},
        {"hexadecimal", "\"0x1\""},
        {"comma at the end", "\"Manual,\""},
        {"empty name between commas", "\"Manual,,Continuous\""},
        {"number among names", "\"Manual, 1\""},
        {"space inside a name", "\"Conti nuous\""},
    };
    for (const auto& [name, value] : rows) {
        SCOPED_TRACE(name);
        // Only the refusal is checked; the wording of the message is left open.
        EXPECT_NE("accepted", RefusalOfSettings("{\"captureMode\": " + value + "}"));
    }
}

TEST(JsonReader, ReadsIntegersStrictly) {
    struct Row {
        const char* name;
        std::string value;
        std::optional<std::int32_t> expected;  // none: refused
    };
    // Unlike an enumeration, an integer is not accepted inside a string. 45.0, 4.5e1 and 45E0 all
    // equal 45 and are valid JSON, but a point or an exponent is enough to refuse them. 045, +45
    // and a lone minus already break the JSON grammar. The limits are those of 32 bits, checked on
    // both sides.
    const std::vector<Row> rows = {
        {"plain", "45", 45},
        {"negative", "-5", -5},
        {"negative zero", "-0", 0},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", -2147483647 - 1},
        {"string of digits", "\"45\"", std::nullopt},
        {"integral fraction", "45.0", std::nullopt},
        {"exponent", "4.5e1", std::nullopt},
        {"upper-case exponent", "45E0", std::nullopt},
        {"beyond the range", "2147483648", std::nullopt},
        {"below the range", "-2147483649", std::nullopt},
        {"far beyond the range", "100000000000000000000", std::nullopt},
        {"leading zero", "045", std::nullopt},
        {"plus sign", "+45", std::nullopt},
        {"minus alone", "-", std::nullopt},
        {"null", "null", std::nullopt},
        {"boolean", "true", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = "{\"captureIntervalSeconds\": " + row.value + "}";
        if (row.expected) {
            EXPECT_EQ(*row.expected, SettingsWith("\"captureIntervalSeconds\": " + row.value).CaptureIntervalSeconds);
        } else {
            EXPECT_NE("accepted", RefusalOfSettings(text));
        }
    }
}

TEST(JsonReader, ReadsOnlyTheTwoLiteralsAsBooleans) {
    // Both values are the opposite of the default, so a reader that ignored the member would fail
    // here.
    EXPECT_TRUE(SettingsWith("\"autoRestoreOnLogin\": true").AutoRestoreOnLogin);
    EXPECT_FALSE(SettingsWith("\"monitorChangeRestore\": false").MonitorChangeRestore);
    // The loop variable is a std::string so that it can be joined with the text around it. "truex"
    // checks that a literal must end where its letters end.
    for (const std::string value : {"\"true\"", "1", "null", "True", "tru", "truex", "[]"}) {
        SCOPED_TRACE(value);
        EXPECT_NE("accepted", RefusalOfSettings("{\"autoRestoreOnLogin\": " + value + "}"));
    }
}

TEST(JsonReader, ResolvesEveryStringEscape) {
    struct Row {
        const char* name;
        std::string value;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"short forms", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
        {"lower- and upper-case hex", "\"\\u00e9\\u00C9\"", "\xC3\xA9\xC3\x89"},
        {"surrogate pair", "\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
        {"escaped nul", "\"a\\u0000b\"", std::string("a\0b", 3)},
        {"raw UTF-8", "\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"delete unescaped", "\"\x7F\"", "\x7F"},
        {"empty", "\"\"", ""},
        {"escaped backslash before the closing quote", "\"a\\\\\"", "a\\"},
        {"escaped quote after escaped backslashes", "\"\\\\\\\\\\\"b\"", "\\\\\"b"},
        {"long runs between escapes", "\"C:\\\\Program Files\\\\Caf\xC3\xA9 Example Folder\\\\app.exe\"",
         "C:\\Program Files\\Caf\xC3\xA9 Example Folder\\app.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OptString(row.expected), WindowWith("\"title\": " + row.value).Title);
    }
}

TEST(JsonReader, RefusesMalformedStrings) {
    // Bytes below 0x20 must be escaped, while 7F may stand as it is. After E2 82 the closing quote
    // must not be taken for the missing third byte. The long runs put the bad byte behind an
    // escape, where scanning starts anew. Some literals are split because a following "b" would be
    // read as part of the hex escape.
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"lone high surrogate", "\"\\uD800\""},
        {"high surrogate before a letter", "\"\\uD800x\""},
        {"high surrogate before another escape", "\"\\uD800\\u0041\""},
        {"two high surrogates", "\"\\uD800\\uD800\""},
        {"lone low surrogate", "\"\\uDC00\""},
        {"short hex escape", "\"\\u12\""},
        {"non-hex digit", "\"\\u12G4\""},
        {"unknown escape", "\"\\x41\""},
        {"single quote escape", "\"\\'\""},
        {"raw control character",
         "\"a\x01"
         "b\""},
        {"raw control character in a long run after an escape", "\"\\nabcdefgh\x01ijklmnop\""},
        {"ill-formed UTF-8 in a long run after an escape", "\"\\nabcdefgh\xC3(ijklmnop\""},
        {"raw tab", "\"a\tb\""},
        {"raw line feed", "\"a\nb\""},
        {"ill-formed UTF-8",
         "\"a\xFF"
         "b\""},
        {"overlong UTF-8", "\"\xC0\xAF\""},
        {"encoded surrogate", "\"\xED\xA0\x80\""},
        {"UTF-8 cut by the quote", "\"\xE2\x82\""},
        {"unterminated", "\"abc"},
        {"single quotes", "'abc'"},
        {"number", "1"},
        {"boolean", "false"},
        {"object", "{}"},
        {"array", "[]"},
    };
    for (const auto& [name, value] : rows) {
        SCOPED_TRACE(name);
        EXPECT_NE("accepted", RefusalOfWorkspace("{\"name\": " + value + "}"));
    }
}

// Plain runs are scanned eight bytes at a time: a special byte must be found at every
// offset, before and after an escape.
TEST(JsonReader, FindsSpecialBytesAtEveryOffsetOfAString) {
    // The filler is 20 bytes in all, so the special byte moves through two whole words and into a
    // third: at offset 7 it is the last byte of the first word, at offset 8 the first byte of the
    // second.
    for (std::size_t offset = 0; offset < 20; ++offset) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        const std::string before(offset, 'a'), after(20 - offset, 'z');
        // The escape has to be resolved wherever it interrupts the run, with nothing lost or
        // repeated on either side.
        EXPECT_EQ(OptString(before + "\n" + after), WindowWith("\"title\": \"" + before + "\\n" + after + "\"").Title);
        EXPECT_EQ(OptString(before + "\xC3\xA9" + after),
                  WindowWith("\"title\": \"" + before + "\xC3\xA9" + after + "\"").Title);
        EXPECT_EQ(OptString("\t" + before + "\xC3\xA9" + after),
                  WindowWith("\"title\": \"\\t" + before + "\xC3\xA9" + after + "\"").Title);
        // 1F is the highest byte that must be escaped, so a limit set one too low would let it
        // through.
        EXPECT_NE("accepted", RefusalOfWorkspace("{\"name\": \"" + before + "\x1F" + after + "\"}"));
        EXPECT_NE("accepted", RefusalOfWorkspace("{\"name\": \"\\t" + before + "\x1F" + after + "\"}"));
        // FF occurs in no well-formed UTF-8, so it must be found behind an escape as well.
        EXPECT_NE("accepted", RefusalOfWorkspace("{\"name\": \"\\t" + before + "\xFF" + after + "\"}"));
    }
}

TEST(JsonReader, AcceptsTheFourWhiteSpaceCharactersAroundEveryToken) {
    // Space, tab, carriage return and line feed stand around names, colons, commas and brackets.
    // Form feed, vertical tab and the non-breaking space are refused in a later test.
    const AppSettings settings = SettingsWith(
        " \t\"theme\"\r:\n\"Dark\"  ,\r\n\r\n          \t \"ignoredClasses\" : [ \"a\" ,\n\t\"b\"\r ]\n\r");
    EXPECT_EQ(ThemeMode::Dark, settings.Theme);
    EXPECT_EQ((std::vector<OptString>{"a", "b"}), settings.IgnoredClasses);
}

TEST(JsonReader, NullLeavesStringsListsAndObjectsWithoutValue) {
    const AppSettings settings = SettingsWith("\"ignoredExeNames\": null, \"activeWorkspaceId\": null");
    EXPECT_FALSE(settings.IgnoredExeNames.has_value());
    EXPECT_FALSE(settings.ActiveWorkspaceId.has_value());
    // A list without a value is left out when written, so null does not come back as null: on the
    // next reading the member is missing.
    EXPECT_EQ(std::string::npos, AppJsonContext::SerializeSettings(settings).find("ignoredExeNames"));

    const WindowEntry entry = WindowWith(
        "\"matchKey\": {\"exePath\": null}, \"launch\": null, \"placement\": {\"normalRectInMonitor\": null}, "
        "\"title\": null");
    ASSERT_TRUE(entry.MatchKey.has_value());
    EXPECT_FALSE(entry.MatchKey->ExePath.has_value());
    // A null clears only its own member; the one beside it keeps its default.
    EXPECT_EQ(OptString(""), entry.MatchKey->ExeName);
    EXPECT_FALSE(entry.Launch.has_value());
    ASSERT_TRUE(entry.Placement.has_value());
    EXPECT_FALSE(entry.Placement->NormalRectInMonitor.has_value());
    EXPECT_FALSE(entry.Title.has_value());

    // A null in a list of objects keeps its place as a null pointer, so the second monitor stays
    // at index 1 and code that walks the list must test each entry.
    const std::optional<Workspace> workspace =
        AppJsonContext::DeserializeWorkspace("{\"monitors\": [null, {\"dpi\": 120}], \"windows\": null}");
    ASSERT_TRUE(workspace.has_value());
    ASSERT_EQ(2u, workspace->Monitors->size());
    EXPECT_EQ(nullptr, (*workspace->Monitors)[0]);
    ASSERT_NE(nullptr, (*workspace->Monitors)[1]);
    EXPECT_EQ(120, (*workspace->Monitors)[1]->Dpi);
    EXPECT_FALSE(workspace->Windows.has_value());

    // Lists of strings keep null entries too, here as optionals without a value.
    EXPECT_EQ((std::vector<OptString>{std::nullopt, "a", std::nullopt}),
              SettingsWith("\"ignoredClasses\": [null, \"a\", null]").IgnoredClasses);
}

TEST(JsonReader, RefusesNullWhereTheValueKindHasNone) {
    // Booleans, integers and enumerations have no empty state, so null is an error here and does
    // not mean "use the default".
    for (const std::string member : {"\"autoRestoreOnLogin\"", "\"captureIntervalSeconds\"", "\"captureMode\""}) {
        SCOPED_TRACE(member);
        EXPECT_NE("accepted", RefusalOfSettings("{" + member + ": null}"));
    }
    EXPECT_NE("accepted", RefusalOfWorkspace("{\"createdUtc\": null}"));
    EXPECT_NE("accepted", RefusalOfWorkspace("{\"windows\": [{\"lastSeenUtc\": null}]}"));
}

TEST(JsonReader, AppliesMembersInTextOrderEachTime) {
    // Each occurrence is assigned as it is met, so the last one wins.
    EXPECT_EQ(CaptureMode::Continuous,
              SettingsWith("\"captureMode\": \"Manual\", \"captureMode\": \"Continuous\"").CaptureMode);
    // The default list holds "explorer.exe"; an empty result shows that a list in the text
    // replaces the default and is not added to it.
    EXPECT_EQ(std::vector<OptString>{}, SettingsWith("\"noRelaunchExeNames\": []").NoRelaunchExeNames);
    EXPECT_EQ((std::vector<OptString>{"b"}),
              SettingsWith("\"ignoredClasses\": [\"a\"], \"ignoredClasses\": [\"b\"]").IgnoredClasses);
    // A repeated object starts again from the defaults rather than merging.
    const WindowEntry entry = WindowWith(
        "\"placement\": {\"state\": \"Maximized\", \"dpiAtCapture\": 144}, \"placement\": {\"dpiAtCapture\": 120}");
    // The first object said Maximized, but the second does not name the state, so the default
    // Normal returns.
    EXPECT_EQ(WindowStateKind::Normal, entry.Placement->State);
    EXPECT_EQ(120, entry.Placement->DpiAtCapture);
    // A null later in the text wins over the earlier value.
    EXPECT_FALSE(WindowWith("\"title\": \"x\", \"title\": null").Title.has_value());
}

TEST(JsonReader, ComparesNamesExactlyAfterResolvingEscapesAndSkipsOthers) {
    // A name in other case is an unknown member, so it is skipped without an error and the default
    // false remains.
    EXPECT_FALSE(SettingsWith("\"AutoRestoreOnLogin\": true").AutoRestoreOnLogin);
    EXPECT_TRUE(SettingsWith("\"auto\\u0052estoreOnLogin\": true").AutoRestoreOnLogin);
    // 1E+400 is too large for a double, yet it is accepted: a skipped number is checked for its
    // form and never converted.
    EXPECT_EQ(7, SettingsWith("\"unknown\": {\"a\": [1, -2.5e-3, \"\\u00e9\", true, false, null, {}, []]}, "
                              "\"captureIntervalSeconds\": 7, \"other\": 1E+400")
                     .CaptureIntervalSeconds);
    // The computed members of a rectangle are skipped without being tested.
    const WindowEntry entry = WindowWith(
        "\"placement\": {\"normalRectInMonitor\": {\"left\": 10, \"width\": 999, \"right\": 5, \"centerX\": \"x\", "
        "\"height\": [null]}}");
    // The third value is the right edge as given, 5, although it lies left of the left edge 10;
    // the width 999 has no influence.
    EXPECT_EQ(RectModel(10, 0, 5, 0), *entry.Placement->NormalRectInMonitor);
}

TEST(JsonReader, RefusesWhatRfc8259Refuses) {
    // Skipped members go through the same grammar as the ones that are read, so errors inside "x"
    // count. The NUL row gives its length, as the literal would otherwise end at the braces. A
    // byte-order mark is refused here and so has to be removed before parsing, as
    // TextDecoder::DecodeFile does.
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"empty text", ""},
        {"white space only", " \r\n\t"},
        {"line comment", "{\"theme\": \"Dark\" // note\n}"},
        {"block comment", "{/* note */\"theme\": \"Dark\"}"},
        {"trailing comma after a member", "{\"theme\": \"Dark\",}"},
        {"trailing comma in an array", "{\"ignoredClasses\": [\"a\",]}"},
        {"trailing comma in a skipped array", "{\"x\": [1,]}"},
        {"leading comma in an array", "{\"x\": [,1]}"},
        {"missing comma", "{\"theme\": \"Dark\" \"language\": \"English\"}"},
        {"missing colon", "{\"theme\" \"Dark\"}"},
        {"unquoted name", "{theme: \"Dark\"}"},
        {"single-quoted name", "{'theme': \"Dark\"}"},
        {"NaN in a skipped member", "{\"x\": NaN}"},
        {"Infinity in a skipped member", "{\"x\": -Infinity}"},
        {"leading zero in a skipped number", "{\"x\": 01}"},
        {"point without digits", "{\"x\": 1.}"},
        {"exponent without digits", "{\"x\": 1e}"},
        {"leading point", "{\"x\": .5}"},
        {"plus sign", "{\"x\": +1}"},
        {"bad literal in a skipped member", "{\"x\": nul}"},
        {"ill-formed UTF-8 in a skipped string", "{\"x\": \"\xFF\"}"},
        {"lone surrogate in a read string", "{\"activeWorkspaceId\": \"\\uDC00\"}"},
        {"lone surrogate in a name", "{\"\\uD800\": 1}"},
        {"second root value", "{} {}"},
        {"second root null", "null null"},
        {"text after the root", "{}x"},
        {"unclosed object", "{\"theme\": \"Dark\""},
        {"unclosed array", "{\"x\": [1"},
        {"root array", "[]"},
        {"root string", "\"settings\""},
        {"root number", "1"},
        {"root true", "true"},
        {"byte-order mark", "\xEF\xBB\xBF{}"},
        {"form feed as white space", "{\f}"},
        {"vertical tab as white space", "{\v}"},
        {"non-breaking space as white space", "{\xC2\xA0}"},
        {"nul after the root", std::string("{}\0", 3)},
        {"mismatched brackets", "{\"x\": [}"},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        EXPECT_NE("accepted", RefusalOfSettings(text));
    }
}

// Text that is skipped only has to be well-formed JSON, and its grammar lets an escape
// name half a surrogate pair; text that is read must be whole.
TEST(JsonReader, RefusesLoneSurrogatesOnlyInTextItReads) {
    struct Row {
        const char* name;
        std::string members;
        bool accepted;
    };
    // A member name in a typed object is read in order to compare it, so a lone surrogate there is
    // refused even where the member would be unknown. Inside a skipped object names are not
    // compared, and the same escape is accepted.
    const std::vector<Row> rows = {
        {"value of an unknown member", "\"x\": \"\\uD800\"", true},
        {"high surrogate before a letter in a skipped string", "\"x\": \"\\uD800x\"", true},
        {"reversed pair in a skipped array", "\"x\": [\"\\uDC00\\uD800\"]", true},
        {"name inside a skipped object", "\"zz\": {\"\\uDC00\": 1}", true},
        {"computed rectangle member",
         "\"windows\": [{\"placement\": {\"normalRectInMonitor\": {\"width\": \"\\uDBFF\"}}}]", true},
        {"string member", "\"windows\": [{\"title\": \"a\\uD800\"}]", false},
        {"enumeration member", "\"windows\": [{\"placement\": {\"state\": \"\\uDC00\"}}]", false},
        {"date-time member", "\"createdUtc\": \"\\uD800\"", false},
        {"member name of a window", "\"windows\": [{\"\\uDC00\": 1}]", false},
        {"member name of a rectangle", "\"monitors\": [{\"boundsVirtual\": {\"\\uD800\": 1}}]", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = "{\"id\": \"a\", \"name\": \"b\", " + row.members + "}";
        // Both sides are booleans, so the message is added to show why a text was refused.
        EXPECT_EQ(row.accepted, RefusalOfWorkspace(text) == "accepted") << RefusalOfWorkspace(text);
    }
    // The settings reader follows the same rule, and the language read before the skipped member
    // is kept.
    EXPECT_EQ(AppLanguage::Italian, SettingsWith("\"language\": \"Italian\", \"x\": \"\\uD800\"").Language);
}

TEST(JsonReader, RootNullGivesNoDocument) {
    // A root null is valid and gives an empty optional, while {} gives an object with defaults, so
    // callers must test the result before using it.
    EXPECT_FALSE(AppJsonContext::DeserializeSettings("null").has_value());
    EXPECT_FALSE(AppJsonContext::DeserializeWorkspace(" \r\n null \t").has_value());
    EXPECT_TRUE(AppJsonContext::DeserializeWorkspace(" {} ").has_value());
}

// The root object is at depth 1; 64 levels are accepted and 65 refused, counting typed
// objects and skipped values alike.
TEST(JsonReader, LimitsNestingTo64Levels) {
    struct Row {
        const char* name;
        std::string text;
        bool accepted;
    };
    // In the first rows the root adds one level to the 63 nested ones, which makes 64. Below a
    // rectangle five levels are already open, the root, the list, the window, the placement and
    // the rectangle, so 59 more reach 64 and 60 are too many.
    const std::vector<Row> rows = {
        {"64 levels of arrays in a skipped member", "{\"x\": " + Nested(63, "[", "", "]") + "}", true},
        {"65 levels of arrays in a skipped member", "{\"x\": " + Nested(64, "[", "", "]") + "}", false},
        {"64 levels of objects in a skipped member", "{\"x\": " + Nested(63, "{\"a\": ", "1", "}") + "}", true},
        {"65 levels of objects in a skipped member", "{\"x\": " + Nested(64, "{\"a\": ", "1", "}") + "}", false},
        {"64 levels below a rectangle",
         "{\"windows\": [{\"placement\": {\"normalRectInMonitor\": {\"x\": " + Nested(59, "[", "0", "]") + "}}}]}",
         true},
        {"65 levels below a rectangle",
         "{\"windows\": [{\"placement\": {\"normalRectInMonitor\": {\"x\": " + Nested(60, "[", "0", "]") + "}}}]}",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.accepted, RefusalOfWorkspace(row.text) == "accepted") << RefusalOfWorkspace(row.text);
    }
}

TEST(JsonReader, ReadsDateTimesInTheirFourForms) {
    struct Row {
        const char* name;
        std::string text;
        std::int64_t clockTicks;
        std::int32_t offsetMinutes;
    };
    // 08:30:12 is 30,612 seconds after midnight.
    const std::int64_t morning = TicksOf20250115 + (8 * 3600 + 30 * 60 + 12) * TicksPerSecond;
    // ClockTicks holds the time as written, not converted to UTC: 09:30:12+01:00 is the same
    // instant as the first row but is stored an hour later with offset 60. Digits after the
    // seventh are cut, not rounded, so .123456789 gives 1,234,567 ticks. From 29 February 2024 to
    // 15 January 2025 there are 321 days.
    const std::vector<Row> rows = {
        {"Z", "2025-01-15T08:30:12Z", morning, 0},
        {"offset with minutes", "2025-01-15T09:30:12+01:00", morning + TicksPerHour, 60},
        {"offset hours only", "2025-01-15T03:30:12-05", morning - 5 * TicksPerHour, -300},
        {"nine fraction digits keep seven", "2025-01-15T08:30:12.123456789+00:00", morning + 1'234'567, 0},
        {"sixteen fraction digits", "2025-01-15T08:30:12.1234567891234567Z", morning + 1'234'567, 0},
        {"one fraction digit", "2025-01-15T08:30:12.5Z", morning + 5'000'000, 0},
        {"minutes only", "2025-01-15T08:30Z", morning - 12 * TicksPerSecond, 0},
        {"largest offset", "2025-01-15T08:30:12+14:00", morning, 840},
        {"smallest offset", "2025-01-15T08:30:12-14:00", morning, -840},
        {"leap day", "2024-02-29T00:00:00Z", TicksOf20250115 - 321 * DateTimeOffset::TicksPerDay, 0},
        {"earliest", "0001-01-01T00:00:00+00:00", 0, 0},
        {"latest", "9999-12-31T23:59:59.9999999Z", DateTimeOffset::MaxTicks, 0},
        {"escaped digits", "2025-01-15T08:30:12\\u005A", morning, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WindowEntry entry = WindowWith("\"lastSeenUtc\": \"" + row.text + "\"");
        EXPECT_EQ(row.clockTicks, entry.LastSeenUtc.ClockTicks());
        EXPECT_EQ(row.offsetMinutes, entry.LastSeenUtc.OffsetMinutes());
    }
}

TEST(JsonReader, RefusesDateTimesOutsideTheGrammar) {
    // Some rows sit just past a limit the previous test accepts: 17 fraction digits after 16, and
    // +14:01 after +14:00. 1900 is no leap year, being divisible by 100 but not by 400. Near the
    // ends the instant in UTC counts: 00:30 on the first day at +01:00 is 23:30 of the day before,
    // which cannot be stored. A tick count given as a number is refused, since date-times are read
    // only from strings.
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"space instead of T", "\"2025-01-15 08:30:12Z\""},
        {"lower-case t", "\"2025-01-15t08:30:12Z\""},
        {"lower-case z", "\"2025-01-15T08:30:12z\""},
        {"30 February", "\"2025-02-30T00:00:00Z\""},
        {"29 February of a common year", "\"2023-02-29T00:00:00Z\""},
        {"29 February of 1900", "\"1900-02-29T00:00:00Z\""},
        {"hour 24", "\"2025-01-15T24:00:00Z\""},
        {"minute 60", "\"2025-01-15T08:60:00Z\""},
        {"second 60", "\"2025-01-15T08:30:60Z\""},
        {"month 13", "\"2025-13-01T00:00:00Z\""},
        {"month 0", "\"2025-00-01T00:00:00Z\""},
        {"day 0", "\"2025-01-00T00:00:00Z\""},
        {"year 0", "\"0000-01-01T00:00:00Z\""},
        {"short year", "\"202-01-15T08:30:12Z\""},
        {"one-digit month", "\"2025-1-15T08:30:12Z\""},
        {"one-digit hour", "\"2025-01-15T8:30:12Z\""},
        {"hour alone", "\"2025-01-15T08Z\""},
        {"point without fraction", "\"2025-01-15T08:30:12.Z\""},
        {"seventeen fraction digits", "\"2025-01-15T08:30:12.12345678912345678Z\""},
        {"fraction after minutes", "\"2025-01-15T08:30.5Z\""},
        {"offset beyond 14 hours", "\"2025-01-15T08:30:12+14:01\""},
        {"offset of 15 hours", "\"2025-01-15T08:30:12+15:00\""},
        {"offset minutes 60", "\"2025-01-15T08:30:12+01:60\""},
        {"offset without colon", "\"2025-01-15T08:30:12+0100\""},
        {"one-digit offset", "\"2025-01-15T08:30:12+1\""},
        {"Z after a date alone", "\"2025-01-15Z\""},
        {"offset after a date alone", "\"2025-01-15+01:00\""},
        {"Z and an offset", "\"2025-01-15T08:30:12Z+01:00\""},
        {"trailing space", "\"2025-01-15T08:30:12Z \""},
        {"leading space", "\" 2025-01-15T08:30:12Z\""},
        {"instant before the earliest", "\"0001-01-01T00:30:00+01:00\""},
        {"instant after the latest", "\"9999-12-31T23:30:00-01:00\""},
        {"empty", "\"\""},
        {"number", "638724960000000000"},
        {"null", "null"},
    };
    for (const auto& [name, value] : rows) {
        SCOPED_TRACE(name);
        EXPECT_NE("accepted", RefusalOfWorkspace("{\"createdUtc\": " + value + "}"));
    }
}

TEST(JsonReader, DateTimesWithoutOffsetTakeTheLocalOffsetOfTheirDate) {
    // The rule sets an offset of 60 minutes in winter and 120 in summer, from the last Sunday of
    // March to the last Sunday of October. The object needs a name, as an unnamed one would be
    // destroyed at the end of this line.
    const TimeZoneScope rome("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Row {
        const char* name;
        std::string text;
        std::int64_t clockTicks;
        std::int32_t offsetMinutes;
    };
    // 15 July is 181 days after 15 January. The offset follows the date in the text and not the
    // day on which the test runs.
    const std::vector<Row> rows = {
        {"winter", "2025-01-15T08:30:12", TicksOf20250115 + (8 * 3600 + 30 * 60 + 12) * TicksPerSecond, 60},
        {"summer", "2025-07-15T08:30",
         TicksOf20250115 + 181 * DateTimeOffset::TicksPerDay + (8 * 60 + 30) * 60 * TicksPerSecond, 120},
        {"date alone is midnight", "2025-01-15", TicksOf20250115, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Asks the clock first, so that a failure shows whether the zone rule or the reader is at
        // fault.
        EXPECT_EQ(row.offsetMinutes, Clock::LocalOffsetMinutesAt(row.clockTicks));
        const WindowEntry entry = WindowWith("\"lastSeenUtc\": \"" + row.text + "\"");
        EXPECT_EQ(row.clockTicks, entry.LastSeenUtc.ClockTicks());
        EXPECT_EQ(row.offsetMinutes, entry.LastSeenUtc.OffsetMinutes());
    }
    // Midnight of the first day, an hour east of UTC, lies before the earliest instant.
    EXPECT_NE("accepted", RefusalOfWorkspace("{\"createdUtc\": \"0001-01-01T00:00:00\"}"));
}

TEST(JsonReader, NamesThePathLineAndPositionOfARefusal) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Lines and bytes are counted from 0, and \r\n is one line break. In the first row the value
    // begins after 8 spaces and the 9 bytes of "state": with its space, so at 17. Positions count
    // the bytes as written: the escaped "dpi" takes six bytes for its last letter, which puts 1.5
    // at 27. Names that are not plain go into brackets and quotes, and a lone surrogate is shown
    // as U+FFFD.
    const std::vector<Row> rows = {
        {"enumeration inside a list",
         "{\r\n  \"windows\": [\r\n    {},\r\n    {\r\n      \"placement\": {\r\n        \"state\": \"Sometimes\"\r\n"
         "      }\r\n    }\r\n  ]\r\n}",
         "Path: $.windows[1].placement.state | LineNumber: 5 | BytePositionInLine: 17."},
        {"trailing comma in a skipped member with an odd name", "{\"a b\": [1,\n]}",
         "Path: $['a b'][1] | LineNumber: 1 | BytePositionInLine: 0."},
        {"escaped member name", "{\"monitors\": [{\"dp\\u0069\": 1.5}]}",
         "Path: $.monitors[0].dpi | LineNumber: 0 | BytePositionInLine: 27."},
        {"lone surrogate in a skipped name", "{\"x\": {\"\\uD800\": [1,]}}",
         "Path: $.x['\xEF\xBF\xBD'][1] | LineNumber: 0 | BytePositionInLine: 20."},
        {"root", "[]", "Path: $ | LineNumber: 0 | BytePositionInLine: 0."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string message = RefusalOfWorkspace(row.text);
        EXPECT_NE(std::string::npos, message.find(row.expected)) << message;
    }
}

// A name refused while it is read is where the failure lies: the path names it as far as it
// was read, not the member before it.
TEST(JsonReader, NamesTheMemberWhoseNameIsRefused) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The position is where the bad sequence begins and not where it was found to be incomplete.
    // In the first row b is byte 15 and the backslash byte 16, although the escape fails only at
    // the quote. Where the text simply ends, it is the byte after the last one, 17 for "bc".
    const std::vector<Row> rows = {
        {"short escape", "{\"name\": \"x\", \"b\\u12\"}", "Path: $.b | LineNumber: 0 | BytePositionInLine: 16."},
        {"ill-formed UTF-8",
         "{\"name\": \"x\", \"b\xFF"
         "c\": 1}",
         "Path: $.b | LineNumber: 0 | BytePositionInLine: 16."},
        {"end of the text", "{\"name\": \"x\", \"bc", "Path: $.bc | LineNumber: 0 | BytePositionInLine: 17."},
        {"backslash at the end of the text", "{\"name\": \"x\", \"b\\",
         "Path: $.b | LineNumber: 0 | BytePositionInLine: 16."},
        {"short escape after a high surrogate", "{\"a\\uD800\\u12\": 1}",
         "Path: $['a\xEF\xBF\xBD'] | LineNumber: 0 | BytePositionInLine: 9."},
        {"window member on a later line", "{\"windows\": [\r\n{\"title\": \"x\", \"ti\\u00e\"}]}",
         "Path: $.windows[0].ti | LineNumber: 1 | BytePositionInLine: 18."},
        {"name in a skipped object, cut in its UTF-8", "{\"x\": {\"a\": 1, \"b\xC3\"}}",
         "Path: $.x.b | LineNumber: 0 | BytePositionInLine: 17."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string message = RefusalOfWorkspace(row.text);
        // The location must be the last part of the message, so nothing may be added behind it.
        EXPECT_TRUE(message.ends_with(row.expected)) << message;
    }
}

// The log appends the error text as C text, one line per entry: a name in the path must
// neither end it nor break it, nor read as another path.
TEST(JsonReader, ShowsControlCharactersApostrophesAndBackslashesOfANameInThePathAsEscapes) {
    struct Row {
        const char* name;
        std::string rawName;
        std::string shownName;
    };
    const std::vector<Row> rows = {
        {"nul", "a\\u0000b", "a\\u0000b"},
        {"line feed", "a\\u000Ab", "a\\u000Ab"},
        {"short form of a line feed", "a\\nb", "a\\u000Ab"},
        {"carriage return", "\\r", "\\u000D"},
        {"tab", "\\t", "\\u0009"},
        {"unit separator", "\\u001f", "\\u001F"},
        {"delete", "\\u007F", "\\u007F"},
        {"next line", "\\u0085", "\\u0085"},
        {"letters beyond ASCII stay", "caf\\u00e9 \\u00A0", "caf\xC3\xA9 \xC2\xA0"},
        {"apostrophe", "it's", "it\\'s"},
        {"backslash", "a\\\\b", "a\\\\b"},
        {"apostrophes and brackets that would read as two names", "a']['b", "a\\'][\\'b"},
        {"backslash that would read as an escape", "\\\\u000A", "\\\\u000A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string message = RefusalOfWorkspace("{\"" + row.rawName + "\": [1,]}");
        // The refused bracket follows two bytes before the name and six after it, hence 8. The
        // size is that of the name as written: the first row has 8 bytes, so the position is 16.
        const std::string expected = "Path: $['" + row.shownName + "'][1] | LineNumber: 0 | BytePositionInLine: " +
                                     std::to_string(row.rawName.size() + 8) + ".";
        EXPECT_TRUE(message.ends_with(expected)) << message;
        // No byte below 0x20 may remain anywhere in the message. Without the cast, UTF-8 bytes
        // such as C3 would be negative where char is signed and would be counted as controls.
        EXPECT_EQ(message.end(), std::find_if(message.begin(), message.end(),
                                              [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            << message;
    }
}

}  // namespace
}  // namespace quorvane
