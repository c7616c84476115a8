#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/models/AppJsonContext.h"
#include "unit/json/JsonTestText.h"

namespace quorvane {
namespace {

constexpr std::int64_t TicksOf20250115 = 638'724'960'000'000'000;  // 2025-01-15T00:00:00
// A tick is 100 ns, ten million to the second, so the ticks below a full second are the seven
// fraction digits themselves: 3'456'789 is written as .3456789.
constexpr std::int64_t TicksPerSecond = DateTimeOffset::TicksPerSecond;

// 2025-01-15T08:30:12.3456789
constexpr std::int64_t CaptureTicks = TicksOf20250115 + (8 * 3600 + 30 * 60 + 12) * TicksPerSecond + 3'456'789;

// The window of the documented example: an application under Program Files on a monitor
// whose device interface name holds "&".
std::shared_ptr<WindowEntry> ExampleWindow() {
    // Members not set here keep their defaults, and the expected text relies on them: type Exe,
    // state Normal, 96 dpi, instance hint 0 and restorable true. Those without a value, such as
    // the launch arguments, do not appear in the text.
    auto entry = std::make_shared<WindowEntry>();
    entry->MatchKey->ExePath = "C:\\Program Files\\Example\\app.exe";
    entry->MatchKey->ExeName = "app.exe";
    entry->MatchKey->WindowClass = "AppWindowClass";
    entry->Launch->ExePath = "C:\\Program Files\\Example\\app.exe";
    entry->Launch->WorkingDir = "C:\\Program Files\\Example";
    entry->Placement->MonitorStableId = "\\\\?\\DISPLAY#ABC0001#5&1a2b3c&0&UID512";
    entry->Placement->NormalRectInMonitor = RectModel(100, 50, 1300, 850);
    entry->Title = "Caf\xC3\xA9 \"Menu\" & More";
    entry->LastSeenUtc = DateTimeOffset(CaptureTicks, 0);
    return entry;
}

// The value of the workspace's first member of that name as written, up to the comma
// that ends its line.
std::string WrittenMember(const Workspace& workspace, const std::string& name) {
    const std::string text = AppJsonContext::SerializeWorkspace(workspace);
    // The name must belong to a member that is written and is not the last in its object, because
    // the value is cut at the next comma followed by CR LF. A string value cannot end the search
    // early or imitate the marker, since its quotes and line breaks are written as escapes.
    const std::string marker = "\"" + name + "\": ";
    const std::size_t start = text.find(marker) + marker.size();
    return text.substr(start, text.find(",\r\n", start) - start);
}

// The title of a one-window workspace as written, with its quotes.
std::string WrittenTitle(const std::string& title) {
    // The title suits WrittenMember because lastSeenUtc always follows it, so its line ends with a
    // comma.
    Workspace workspace;
    auto entry = std::make_shared<WindowEntry>();
    entry->Title = title;
    workspace.Windows->push_back(entry);
    return WrittenMember(workspace, "title");
}

std::string WrittenCreatedUtc(const DateTimeOffset& value) {
    Workspace workspace;
    workspace.CreatedUtc = value;
    return WrittenMember(workspace, "createdUtc");
}

Workspace WorkspaceNamed(const std::string& name) {
    Workspace workspace;
    workspace.Name = name;
    return workspace;
}

TEST(JsonWriter, NewSettingsAreTheDocumentedText) {
    const std::string expected = CrLfLines({
        "{",
        "  \"autoRestoreOnLogin\": false,",
        "  \"captureMode\": \"Manual\",",
        "  \"theme\": \"System\",",
        "  \"language\": \"System\",",
        "  \"captureIntervalSeconds\": 45,",
        "  \"runWithHighestPrivileges\": false,",
        "  \"monitorChangeRestore\": true,",
        "  \"autoSwitchByMonitor\": false,",
        "  \"ignoredExeNames\": [],",
        "  \"ignoredClasses\": [],",
        "  \"noRelaunchExeNames\": [",
        "    \"explorer.exe\"",
        "  ]",
        "}",
    });
    // The active workspace id has no value in new settings, which is why the expected text has no
    // line for it.
    const std::string text = AppJsonContext::SerializeSettings(AppSettings{});
    // The length is counted independently of CrLfLines: 323 characters in 15 lines plus 14 CR LF
    // pairs give 323 + 28 = 351. A line end after the closing brace would make it 353.
    EXPECT_EQ(351u, text.size());
    EXPECT_EQ(expected, text);
}

TEST(JsonWriter, NewWorkspaceIsTheDocumentedText) {
    const std::string expected = CrLfLines({
        "{",
        "  \"schemaVersion\": 1,",
        "  \"id\": \"\",",
        "  \"name\": \"\",",
        "  \"createdUtc\": \"0001-01-01T00:00:00+00:00\",",
        "  \"updatedUtc\": \"0001-01-01T00:00:00+00:00\",",
        "  \"hotkeySlot\": 0,",
        "  \"monitors\": [],",
        "  \"windows\": []",
        "}",
    });
    const std::string text = AppJsonContext::SerializeWorkspace(Workspace{});
    // 185 characters in 10 lines plus 9 CR LF pairs give 203. The test of the longest string
    // builds on this number, so a change to the default workspace has to be made in both places.
    EXPECT_EQ(203u, text.size());
    EXPECT_EQ(expected, text);
}

TEST(JsonWriter, WindowEntryIsTheDocumentedText) {
    Workspace workspace;
    workspace.Windows->push_back(ExampleWindow());
    const std::string expected = CrLfLines({
        "{",
        "  \"schemaVersion\": 1,",
        "  \"id\": \"\",",
        "  \"name\": \"\",",
        "  \"createdUtc\": \"0001-01-01T00:00:00+00:00\",",
        "  \"updatedUtc\": \"0001-01-01T00:00:00+00:00\",",
        "  \"hotkeySlot\": 0,",
        "  \"monitors\": [],",
        "  \"windows\": [",
        "    {",
        "      \"matchKey\": {",
        "        \"exePath\": \"C:\\\\Program Files\\\\Example\\\\app.exe\",",
        "        \"exeName\": \"app.exe\",",
        "        \"windowClass\": \"AppWindowClass\"",
        "      },",
        "      \"launch\": {",
        "        \"type\": \"Exe\",",
        "        \"exePath\": \"C:\\\\Program Files\\\\Example\\\\app.exe\",",
        "        \"workingDir\": \"C:\\\\Program Files\\\\Example\"",
        "      },",
        "      \"placement\": {",
        "        \"monitorStableId\": \"\\\\\\\\?\\\\DISPLAY#ABC0001#5\\u00261a2b3c\\u00260\\u0026UID512\",",
        "        \"state\": \"Normal\",",
        "        \"normalRectInMonitor\": {",
        "          \"left\": 100,",
        "          \"top\": 50,",
        "          \"right\": 1300,",
        "          \"bottom\": 850,",
        "          \"width\": 1200,",
        "          \"height\": 800,",
        "          \"centerX\": 700,",
        "          \"centerY\": 450",
        "        },",
        "        \"dpiAtCapture\": 96",
        "      },",
        "      \"instanceHint\": 0,",
        "      \"title\": \"Caf\\u00E9 \\u0022Menu\\u0022 \\u0026 More\",",
        "      \"lastSeenUtc\": \"2025-01-15T08:30:12.3456789+00:00\",",
        "      \"restorable\": true",
        "    }",
        "  ]",
        "}",
    });
    EXPECT_EQ(expected, AppJsonContext::SerializeWorkspace(workspace));
}

TEST(JsonWriter, ListsOfObjectsPutCommasAfterElementsAndNullForMissingOnes) {
    Workspace workspace;
    auto monitor = std::make_shared<MonitorInfoModel>();
    // A member without a value gets no line at all, unlike the null monitor added below, which is
    // written as null so that the list keeps its length.
    monitor->StableId.reset();
    monitor->DeviceName = "\\\\.\\DISPLAY1";
    monitor->BoundsVirtual.reset();
    monitor->WorkAreaVirtual = RectModel(-1920, 0, 0, 1040);
    monitor->IsPrimary = true;
    workspace.Monitors->push_back(monitor);
    workspace.Monitors->push_back(nullptr);
    // With the windows gone, monitors is the last member written, so its closing bracket must not
    // be followed by a comma.
    workspace.Windows.reset();
    workspace.Name.reset();
    const std::string expected = CrLfLines({
        "{",
        "  \"schemaVersion\": 1,",
        "  \"id\": \"\",",
        "  \"createdUtc\": \"0001-01-01T00:00:00+00:00\",",
        "  \"updatedUtc\": \"0001-01-01T00:00:00+00:00\",",
        "  \"hotkeySlot\": 0,",
        "  \"monitors\": [",
        "    {",
        "      \"deviceName\": \"\\\\\\\\.\\\\DISPLAY1\",",
        "      \"workAreaVirtual\": {",
        "        \"left\": -1920,",
        "        \"top\": 0,",
        "        \"right\": 0,",
        "        \"bottom\": 1040,",
        "        \"width\": 1920,",
        "        \"height\": 1040,",
        "        \"centerX\": -960,",
        "        \"centerY\": 520",
        "      },",
        "      \"dpi\": 96,",
        "      \"isPrimary\": true",
        "    },",
        "    null",
        "  ]",
        "}",
    });
    EXPECT_EQ(expected, AppJsonContext::SerializeWorkspace(workspace));
}

TEST(JsonWriter, LeavesOutMembersWithoutValueAndWritesNullElements) {
    AppSettings settings;
    settings.ActiveWorkspaceId = "a1";
    // Enumeration values without a name are written as bare numbers, without quotes, and negative
    // ones keep their sign.
    settings.CaptureMode = static_cast<CaptureMode>(7);
    settings.Theme = static_cast<ThemeMode>(3);
    settings.Language = static_cast<AppLanguage>(-1);
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would be
    // applied only after the literal is read.
    settings.CaptureIntervalSeconds = -2147483647 - 1;
    settings.IgnoredExeNames.reset();
    // An element without a value and an empty string must stay distinguishable, as null and "".
    settings.IgnoredClasses = std::vector<OptString>{std::nullopt, OptString{""}};
    // Leaves ignoredClasses as the last member written, so no comma may follow its bracket.
    settings.NoRelaunchExeNames.reset();
    const std::string expected = CrLfLines({
        "{",
        "  \"autoRestoreOnLogin\": false,",
        "  \"activeWorkspaceId\": \"a1\",",
        "  \"captureMode\": 7,",
        "  \"theme\": 3,",
        "  \"language\": -1,",
        "  \"captureIntervalSeconds\": -2147483648,",
        "  \"runWithHighestPrivileges\": false,",
        "  \"monitorChangeRestore\": true,",
        "  \"autoSwitchByMonitor\": false,",
        "  \"ignoredClasses\": [",
        "    null,",
        "    \"\"",
        "  ]",
        "}",
    });
    EXPECT_EQ(expected, AppJsonContext::SerializeSettings(settings));
}

TEST(JsonWriter, LeavesOutTheCommaWhenTheLastMembersHaveNoValue) {
    Workspace workspace;
    auto entry = std::make_shared<WindowEntry>();
    // With these two gone, exePath is the only member left in the match key and must not end in a
    // comma. Dropping the launch object then puts placement directly after matchKey.
    entry->MatchKey->WindowClass.reset();
    entry->MatchKey->ExeName.reset();
    entry->Launch.reset();
    // Here the gap lies between two written members: the comma after the state must remain, and
    // dpiAtCapture has to follow on the next line.
    entry->Placement->NormalRectInMonitor.reset();
    workspace.Windows->push_back(entry);
    const std::string text = AppJsonContext::SerializeWorkspace(workspace);
    EXPECT_NE(std::string::npos,
              text.find("\"matchKey\": {\r\n        \"exePath\": \"\"\r\n      },\r\n      \"placement\""))
        << text;
    EXPECT_NE(std::string::npos, text.find("\"state\": \"Normal\",\r\n        \"dpiAtCapture\": 96\r\n      },"))
        << text;
}

// A match key whose six strings all lack a value is the one object that can end up empty.
TEST(JsonWriter, WritesAnObjectWithNoMemberAsTwoBraces) {
    Workspace workspace;
    auto entry = std::make_shared<WindowEntry>();
    entry->MatchKey = WindowMatchKey{};
    entry->MatchKey->ExePath.reset();
    entry->MatchKey->ExeName.reset();
    entry->MatchKey->WindowClass.reset();
    entry->Launch.reset();
    entry->Placement.reset();
    workspace.Windows->push_back(entry);
    const std::string expected = CrLfLines({
        "    {",
        "      \"matchKey\": {},",
        "      \"instanceHint\": 0,",
    });
    const std::string text = AppJsonContext::SerializeWorkspace(workspace);
    EXPECT_NE(std::string::npos, text.find(expected)) << text;
}

TEST(JsonWriter, ComputedRectangleMembersFollowTheEdges) {
    struct Row {
        const char* name;
        RectModel rect;
        std::string expected;
    };
    // The center is the left or top edge plus half the size, with the division truncating. In the
    // first row the width is 5 - 10 = -5 and its half is -2, so centerX is 10 - 2 = 8; halving the
    // sum of the edges would give 7. In the second row the true width of 4294967295 wraps to -1 in
    // 32 bits, its half is 0, and centerX stays at the left edge.
    const std::vector<Row> rows = {
        {"right of left truncates toward zero", RectModel(10, 20, 5, 27),
         "\"width\": -5,\r\n          \"height\": 7,\r\n          \"centerX\": 8,\r\n          \"centerY\": 23"},
        {"the widest rectangle wraps", RectModel(-2147483647 - 1, 0, 2147483647, 0),
         "\"width\": -1,\r\n          \"height\": 0,\r\n          \"centerX\": -2147483648,\r\n          \"centerY\": "
         "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Workspace workspace;
        auto entry = std::make_shared<WindowEntry>();
        entry->Placement->NormalRectInMonitor = row.rect;
        workspace.Windows->push_back(entry);
        const std::string text = AppJsonContext::SerializeWorkspace(workspace);
        EXPECT_NE(std::string::npos, text.find(row.expected)) << text;
    }
}

// Some printable ASCII is escaped as well: quotes, angle brackets, ampersand, apostrophe, plus and
// backtick.
TEST(JsonWriter, EscapesEveryCodeUnitOutsidePlainAscii) {
    struct Row {
        const char* name;
        std::string title;
        std::string expected;
    };
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00. A sequence cut by the end yields one replacement for its two bytes, while
    // ED A0 80 yields three, because A0 may not follow ED. The literal after \xFF is split, as the
    // b would otherwise be read as another hex digit. The string with an embedded zero needs its
    // explicit length of 5.
    const std::vector<Row> rows = {
        {"short forms", "a\tb\nc\\d\be\ff\rg", "\"a\\tb\\nc\\\\d\\be\\ff\\rg\""},
        {"other controls and delete", std::string("\x01\x1F\x7F\0z", 5), "\"\\u0001\\u001F\\u007F\\u0000z\""},
        {"html-sensitive characters", "<b>'x'+`y`&\"z\"",
         "\"\\u003Cb\\u003E\\u0027x\\u0027\\u002B\\u0060y\\u0060\\u0026\\u0022z\\u0022\""},
        {"slash passes unchanged", "a/b", "\"a/b\""},
        {"two and three byte characters", "\xC3\xA9\xE2\x82\xAC\xEF\xBB\xBF", "\"\\u00E9\\u20AC\\uFEFF\""},
        {"character beyond U+FFFF as a surrogate pair", "\xF0\x9F\x98\x80!", "\"\\uD83D\\uDE00!\""},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\"\\uDBFF\\uDFFF\""},
        {"ill-formed byte",
         "a\xFF"
         "b",
         "\"a\\uFFFDb\""},
        {"sequence cut by the end", "a\xE2\x82", "\"a\\uFFFD\""},
        {"encoded surrogate, one replacement per maximal subpart", "\xED\xA0\x80", "\"\\uFFFD\\uFFFD\\uFFFD\""},
        {"empty", "", "\"\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, WrittenTitle(row.title));
    }
}

TEST(JsonWriter, WritesDateTimesInTheirOwnOffset) {
    struct Row {
        const char* name;
        DateTimeOffset value;
        std::string expected;
    };
    // The ticks are clock time at the value's own offset, not UTC. The row for +01:00 therefore
    // adds an hour itself to show 09:30:12, while the row for -09:30 keeps 08:30:12 unchanged. The
    // leap day lies 321 days before 2025-01-15: 306 days to the end of 2024 and 15 more.
    const std::int64_t morning = TicksOf20250115 + (8 * 3600 + 30 * 60 + 12) * TicksPerSecond;
    const std::vector<Row> rows = {
        {"seven fraction digits", DateTimeOffset(morning + 3'456'789, 0), "\"2025-01-15T08:30:12.3456789+00:00\""},
        {"trailing zeros removed", DateTimeOffset(morning + 5'000'000, 0), "\"2025-01-15T08:30:12.5+00:00\""},
        {"one tick", DateTimeOffset(morning + 1, 0), "\"2025-01-15T08:30:12.0000001+00:00\""},
        {"whole second", DateTimeOffset(morning, 0), "\"2025-01-15T08:30:12+00:00\""},
        {"positive offset", DateTimeOffset(morning + 3600 * TicksPerSecond, 60), "\"2025-01-15T09:30:12+01:00\""},
        {"negative offset with minutes", DateTimeOffset(morning, -(9 * 60 + 30)), "\"2025-01-15T08:30:12-09:30\""},
        {"leap day", DateTimeOffset(TicksOf20250115 - 321 * DateTimeOffset::TicksPerDay, 0),
         "\"2024-02-29T00:00:00+00:00\""},
        {"default", DateTimeOffset{}, "\"0001-01-01T00:00:00+00:00\""},
        {"largest", DateTimeOffset(DateTimeOffset::MaxTicks, 0), "\"9999-12-31T23:59:59.9999999+00:00\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, WrittenCreatedUtc(row.value));
    }
}

TEST(JsonWriter, RefusesAStringBeyondTheLongestWritable) {
    // One code unit over the limit of 166,666,666. The test holds several copies of this text at
    // once, so it needs hundreds of megabytes.
    std::string title(166'666'667, 'a');
    EXPECT_THROW(AppJsonContext::SerializeWorkspace(WorkspaceNamed(title)), JsonException);
    // The limit counts UTF-16 code units, not bytes: one two-byte character brings the
    // same text to exactly the limit.
    title.replace(0, 2, "\xC3\xA9");
    EXPECT_EQ(203u + 166'666'665u + 6u, AppJsonContext::SerializeWorkspace(WorkspaceNamed(title)).size());
}

}  // namespace
}  // namespace quorvane
