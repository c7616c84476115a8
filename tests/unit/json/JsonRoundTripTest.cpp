#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/models/AppJsonContext.h"

namespace quorvane {
namespace {

std::shared_ptr<WindowEntry> HostileWindow() {
    auto entry = std::make_shared<WindowEntry>();
    entry->MatchKey->ExePath = "C:\\Users\\J\xC3\xB6rg\\AppData\\Local\\\xE6\x97\xA5\xE6\x9C\xAC\\app.exe";
    entry->MatchKey->ExeName = "app.exe";
    entry->MatchKey->WindowClass = "Chrome_WidgetWin_1";
    entry->MatchKey->Aumid = "Microsoft.WindowsTerminal_8wekyb3d8bbwe!App";
    entry->MatchKey->TitlePattern = "^.*\\s-\\s(Notepad|Blocco note)$";
    entry->MatchKey->ArgsHint = "--profile \"Default\" <x> & 'y' + `z`";
    entry->Launch->Type = LaunchType::Aumid;
    entry->Launch->Args = "";
    entry->Launch->Aumid = "Microsoft.WindowsTerminal_8wekyb3d8bbwe!App";
    entry->Placement->MonitorStableId =
        "\\\\?\\DISPLAY#DEL40B6#5&2f8e2c1&0&UID4357#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
    entry->Placement->State = static_cast<WindowStateKind>(-7);
    entry->Placement->NormalRectInMonitor = RectModel(-1927, -8, -1, 1047);
    entry->Placement->DpiAtCapture = 144;
    entry->InstanceHint = 3;
    entry->Title =
        std::string("\xF0\x9F\x98\x80 Caf\xC3\xA9 \"Men\xC3\xBC\" \t\n\r\b\f\\/ \x01\x1F\x7F <b>&amp; \xE2\x80\xA8",
                    43) +
        std::string("\0end", 4);
    entry->LastSeenUtc = DateTimeOffset(638'725'000'000'000'001, -(3 * 60 + 30));
    entry->Restorable = false;
    return entry;
}

TEST(JsonRoundTrip, HostileWorkspaceReadsBackAsWritten) {
    Workspace workspace;
    workspace.Id = "0123456789abcdef0123456789abcdef";
    workspace.Name = "Sessione \xE2\x80\x94 \xF0\x9F\x96\xA5\xEF\xB8\x8F";
    workspace.CreatedUtc = DateTimeOffset(638'724'960'000'000'000, 14 * 60);
    workspace.UpdatedUtc = DateTimeOffset(DateTimeOffset::MaxTicks, 0);
    workspace.HotkeySlot = -1;
    auto left = std::make_shared<MonitorInfoModel>();
    left->StableId = "DISPLAY2|1920x1080";
    left->BoundsVirtual = RectModel(-1920, -200, 0, 880);
    left->WorkAreaVirtual = RectModel(-1920, -200, 0, 840);
    left->Dpi = 120;
    workspace.Monitors->push_back(left);
    // A null element has to keep its place in the list, here index 1, which is checked after
    // reading.
    workspace.Monitors->push_back(nullptr);
    workspace.Windows->push_back(HostileWindow());
    workspace.Windows->push_back(nullptr);

    const std::string text = AppJsonContext::SerializeWorkspace(workspace);
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass
    // the check.
    for (const char c : text) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << "non-ASCII byte written";
    const std::optional<Workspace> read = AppJsonContext::DeserializeWorkspace(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(text, AppJsonContext::SerializeWorkspace(*read));

    const WindowEntry& original = *workspace.Windows->front();
    const WindowEntry& copy = *read->Windows->front();
    EXPECT_EQ(original.Title, copy.Title);
    EXPECT_EQ(original.MatchKey->ExePath, copy.MatchKey->ExePath);
    EXPECT_EQ(original.MatchKey->ArgsHint, copy.MatchKey->ArgsHint);
    EXPECT_EQ(OptString(""), copy.Launch->Args);
    // HostileWindow launches by Aumid and sets no path, so the member is absent from the text and
    // must stay without a value after reading.
    EXPECT_FALSE(copy.Launch->ExePath.has_value());
    EXPECT_EQ(-7, static_cast<int>(copy.Placement->State));
    EXPECT_EQ(RectModel(-1927, -8, -1, 1047), *copy.Placement->NormalRectInMonitor);
    EXPECT_EQ(original.LastSeenUtc.ClockTicks(), copy.LastSeenUtc.ClockTicks());
    EXPECT_EQ(-210, copy.LastSeenUtc.OffsetMinutes());
    EXPECT_FALSE(copy.Restorable);
    EXPECT_EQ(nullptr, (*read->Windows)[1]);
    EXPECT_EQ(nullptr, (*read->Monitors)[1]);
    EXPECT_EQ(workspace.Name, read->Name);
    EXPECT_EQ(840, read->CreatedUtc.OffsetMinutes());
}

TEST(JsonRoundTrip, SettingsKeepUnknownEnumerationValuesAndNullElements) {
    AppSettings settings;
    settings.ActiveWorkspaceId = "ws_1";
    settings.CaptureMode = static_cast<CaptureMode>(7);
    settings.Theme = static_cast<ThemeMode>(3);
    settings.Language = AppLanguage::English;
    // A negative interval is neither refused nor clamped: if the reader changed it, the second
    // text would differ from the first.
    settings.CaptureIntervalSeconds = -5;
    settings.RunWithHighestPrivileges = true;
    settings.IgnoredExeNames = std::vector<OptString>{"ShellExperienceHost.exe", std::nullopt, "\xC3\xA9.exe"};
    settings.IgnoredClasses = std::vector<OptString>{"Shell_TrayWnd", ""};
    // New settings start with "explorer.exe" in this list, so the empty list must be written and
    // must replace that default; otherwise the entry would be back after reading.
    settings.NoRelaunchExeNames = std::vector<OptString>{};

    const std::string text = AppJsonContext::SerializeSettings(settings);
    const std::optional<AppSettings> read = AppJsonContext::DeserializeSettings(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(text, AppJsonContext::SerializeSettings(*read));
    EXPECT_EQ(7, static_cast<int>(read->CaptureMode));
    EXPECT_EQ(3, static_cast<int>(read->Theme));
    EXPECT_EQ(settings.IgnoredExeNames, read->IgnoredExeNames);
    EXPECT_EQ(settings.IgnoredClasses, read->IgnoredClasses);
    EXPECT_EQ(std::vector<OptString>{}, read->NoRelaunchExeNames);
}

TEST(JsonRoundTrip, ReadDateTimesAreWrittenBackWithTheirOffset) {
    struct Row {
        const char* name;
        std::string read;
        std::string written;
    };
    // Missing seconds become 00 and an offset of hours alone gains its minutes. Digits beyond the
    // seventh are cut, not rounded: .123456789 gives .1234567, where rounding would give .1234568.
    const std::vector<Row> rows = {
        {"Z becomes +00:00", "2025-01-15T08:30:12Z", "2025-01-15T08:30:12+00:00"},
        {"offset kept", "2025-01-15T09:30:12+01:00", "2025-01-15T09:30:12+01:00"},
        {"hours-only offset", "2025-01-15T09:30-05", "2025-01-15T09:30:00-05:00"},
        {"fraction cut to seven digits", "2025-01-15T08:30:12.123456789+00:00", "2025-01-15T08:30:12.1234567+00:00"},
        {"fraction trailing zeros", "2025-01-15T08:30:12.500Z", "2025-01-15T08:30:12.5+00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Workspace> read =
            AppJsonContext::DeserializeWorkspace("{\"createdUtc\": \"" + row.read + "\"}");
        ASSERT_TRUE(read.has_value());
        const std::string text = AppJsonContext::SerializeWorkspace(*read);
        // Matching the quotes and the comma as well means extra fraction digits or a different
        // offset cannot slip through.
        EXPECT_NE(std::string::npos, text.find("\"createdUtc\": \"" + row.written + "\",")) << text;
    }
}

}  // namespace
}  // namespace quorvane
