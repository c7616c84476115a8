/*
 * Checks how a desktop is turned into a stored workspace: which monitor a window belongs to, how
 * it can be launched again, and what a new capture or a recapture writes. The static tests pass
 * plain models straight to CaptureService, while the fixture tests fill the simulated desktop and
 * let the enumerator and monitor service read it. Windows come back in the order they were added,
 * so the tests address entries by index. Time stands still unless a test advances it, which lets
 * timestamps be compared for equality.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/services/AppPaths.h"
#include "core/services/CaptureService.h"
#include "unit/capture/CaptureDesktop.h"

namespace quorvane {
namespace {

std::shared_ptr<MonitorInfoModel> MonitorAt(RectModel bounds, std::string stableId) {
    auto monitor = std::make_shared<MonitorInfoModel>();
    monitor->StableId = std::move(stableId);
    monitor->BoundsVirtual = bounds;
    return monitor;
}

// Members are built in declaration order: the desktop is set up before the services, and capture
// comes after the enumerator and monitor service it is constructed from. A test that changes
// settings must do so before it captures, as they are passed with each call.
class CaptureServiceTest : public ::testing::Test {
protected:
    CaptureDesktop desktop;
    WindowEnumerator enumerator{CaptureDesktop::OwnProcessId};
    MonitorService monitors;
    CaptureService capture{enumerator, monitors};
    AppSettings settings;

    // The second monitor starts at x = 1920 and has another DPI, so a result that kept virtual
    // coordinates or took the wrong monitor's DPI would differ from the expected one.
    void AddTwoMonitors() {
        desktop.AddMonitor("\\\\.\\DISPLAY1", RECT{0, 0, 1920, 1080}, true, 96);
        desktop.AddMonitor("\\\\.\\DISPLAY2", RECT{1920, 0, 4480, 1440}, false, 144);
    }
};

// The centre of the rectangle decides, not its largest overlap. Left and top edges belong to a
// monitor, right and bottom edges do not, so a centre on a shared edge has exactly one owner.
TEST(CaptureServiceStatic, FindsTheMonitorHoldingTheCentreElseTheNearest) {
    const MonitorList sideBySide = {MonitorAt(RectModel(0, 0, 1920, 1080), "left"),
                                    MonitorAt(RectModel(1920, 0, 3840, 1080), "right"),
                                    MonitorAt(RectModel(0, 1080, 1920, 2160), "below")};
    struct Row {
        const char* name;
        RectModel rect;
        std::string monitor;
    };
    // Centre of (1820, 100, 2020, 300) is (1920, 200), which is the first column of "right". For
    // (1820, -700, 2020, -500) it is (1920, -600), outside all three; the centres of "left" (960,
    // 540) and "right" (2880, 540) are both 960 across and 1140 down from it, so list order
    // settles the tie.
    const std::vector<Row> rows = {
        {"inside the first", RectModel(100, 100, 500, 500), "left"},
        {"centre on the shared vertical edge belongs to the right", RectModel(1820, 100, 2020, 300), "right"},
        {"centre on the shared horizontal edge belongs to the one below", RectModel(100, 980, 300, 1180), "below"},
        {"centre on the left edge of the first", RectModel(-100, 100, 100, 300), "left"},
        {"outside everything: nearest centre", RectModel(5000, 0, 5200, 200), "right"},
        {"outside everything, equally near two: the first listed", RectModel(1820, -700, 2020, -500), "left"},
        {"minimized far away", RectModel(-32000, -32000, -31840, -31970), "left"},
        {"centre past the top of the second", RectModel(3000, -300, 3400, -100), "right"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = CaptureService::FindMonitorForRect(row.rect, sideBySide);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(row.monitor, found->StableId);
    }
    // With no monitors there is no nearest one either, so callers must be ready for null.
    EXPECT_EQ(nullptr, CaptureService::FindMonitorForRect(RectModel(0, 0, 10, 10), MonitorList{}));
}

// The centres of the rectangle and of "far" are 4294966600 apart on each axis, more than 32 bits
// hold, and the sum of the squares is beyond 64 bits too. Wrapped to a signed 64-bit value it
// would turn negative and "far" would seem the closer one. The distance to "near" is about half
// that on each axis.
TEST(CaptureServiceStatic, DistancesOfExtremeCentresDoNotOverflow) {
    const MonitorList monitors = {
        MonitorAt(RectModel(2'147'483'000, 2'147'483'000, 2'147'483'600, 2'147'483'600), "far"),
        MonitorAt(RectModel(0, 0, 100, 100), "near")};
    const auto found = CaptureService::FindMonitorForRect(
        RectModel(-2'147'483'600, -2'147'483'600, -2'147'483'000, -2'147'483'000), monitors);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ("near", found->StableId);
}

// An application id takes precedence and leaves path and folder absent. Otherwise the launch is by
// path, and the window counts as restorable only if there is a path.
TEST(CaptureServiceStatic, BuildLaunchStartsByPathFromItsFolder) {
    struct Row {
        const char* name;
        std::string exePath;
        OptString aumid;
        LaunchType type;
        OptString launchPath, workingDir, launchAumid;
        bool restorable;
    };
    // The working folder is the part before the file name. At a drive root it keeps its backslash,
    // "C:\", since "C:" alone means the current folder of that drive. A bare file name has no
    // folder, and that is reported as absent, not as an empty string.
    const std::vector<Row> rows = {
        {"path in a folder", "C:\\Program Files\\App\\app.exe", std::nullopt, LaunchType::Exe,
         "C:\\Program Files\\App\\app.exe", "C:\\Program Files\\App", std::nullopt, true},
        {"path at a drive root", "C:\\app.exe", std::nullopt, LaunchType::Exe, "C:\\app.exe", "C:\\", std::nullopt,
         true},
        {"path without a folder", "app.exe", std::nullopt, LaunchType::Exe, "app.exe", std::nullopt, std::nullopt,
         true},
        {"no path", "", std::nullopt, LaunchType::Exe, std::nullopt, std::nullopt, std::nullopt, false},
        {"empty application id counts as none", "", std::string{}, LaunchType::Exe, std::nullopt, std::nullopt,
         std::nullopt, false},
        {"application id wins", "C:\\a\\b.exe", std::string{"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"},
         LaunchType::Aumid, std::nullopt, std::nullopt, std::string{"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LiveWindow window;
        window.ExePath = row.exePath;
        window.Aumid = row.aumid;
        const auto [launch, restorable] = CaptureService::BuildLaunch(window);
        EXPECT_EQ(row.type, launch.Type);
        EXPECT_EQ(row.launchPath, launch.ExePath);
        EXPECT_EQ(row.workingDir, launch.WorkingDir);
        EXPECT_EQ(row.launchAumid, launch.Aumid);
        // No row gives arguments to the window, and the launch must leave them absent.
        EXPECT_EQ(std::nullopt, launch.Args);
        EXPECT_EQ(row.restorable, restorable);
    }
}

TEST_F(CaptureServiceTest, CaptureNewFillsEveryEntryFromItsWindowAndMonitor) {
    AddTwoMonitors();
    // The centre is at x = 2520, so the window belongs to the second monitor. Its stored rectangle
    // is relative to that monitor's origin at 1920: 2020 becomes 100 and 3020 becomes 1100.
    desktop.AddAppWindow("Report.docx - Word", "OpusApp", "C:\\Office\\WINWORD.EXE", RECT{2020, 100, 3020, 900});
    SimWindow minimized;
    minimized.Title = "Notes";
    minimized.ClassName = "Notepad";
    minimized.ProcessId = desktop.Desktop().AddProcess("C:\\Windows\\notepad.exe");
    minimized.ShowCmd = 2;
    minimized.NormalPosition = RECT{100, 50, 900, 650};
    // Windows parks minimized windows around -32000. The normal position differs from this, so the
    // rectangle expected further down can come only from the normal position.
    minimized.WindowRect = RECT{-32000, -32000, -31840, -31970};
    desktop.AddWindow(minimized);

    const Workspace workspace = capture.CaptureNew("Morning", settings);
    EXPECT_EQ("Morning", workspace.Name);
    EXPECT_EQ(1, workspace.SchemaVersion);
    EXPECT_EQ(0, workspace.HotkeySlot);
    // Reading the clock again gives the same tick because virtual time has not moved since the
    // capture.
    EXPECT_EQ(Clock::UtcNowTicks(), workspace.CreatedUtc.UtcTicks());
    EXPECT_EQ(0, workspace.CreatedUtc.OffsetMinutes());
    EXPECT_EQ(Clock::UtcNowTicks(), workspace.UpdatedUtc.UtcTicks());
    ASSERT_EQ(2u, workspace.Monitors->size());
    ASSERT_EQ(2u, workspace.Windows->size());

    const WindowEntry& word = *(*workspace.Windows)[0];
    EXPECT_EQ("C:\\Office\\WINWORD.EXE", word.MatchKey->ExePath);
    EXPECT_EQ("WINWORD.EXE", word.MatchKey->ExeName);
    EXPECT_EQ("OpusApp", word.MatchKey->WindowClass);
    EXPECT_EQ(std::nullopt, word.MatchKey->Aumid);
    EXPECT_EQ(std::nullopt, word.MatchKey->TitlePattern);
    EXPECT_EQ(std::nullopt, word.MatchKey->ArgsHint);
    EXPECT_EQ(LaunchType::Exe, word.Launch->Type);
    EXPECT_EQ("C:\\Office\\WINWORD.EXE", word.Launch->ExePath);
    EXPECT_EQ("C:\\Office", word.Launch->WorkingDir);
    EXPECT_EQ((*workspace.Monitors)[1]->StableId, word.Placement->MonitorStableId);
    EXPECT_EQ(WindowStateKind::Normal, word.Placement->State);
    EXPECT_EQ(RectModel(100, 100, 1100, 900), word.Placement->NormalRectInMonitor);
    EXPECT_EQ(144, word.Placement->DpiAtCapture);
    EXPECT_EQ(0, word.InstanceHint);
    EXPECT_EQ("Report.docx - Word", word.Title);
    EXPECT_EQ(Clock::UtcNowTicks(), word.LastSeenUtc.UtcTicks());
    EXPECT_TRUE(word.Restorable);

    // A minimized window goes to the monitor of its restored rectangle.
    const WindowEntry& notes = *(*workspace.Windows)[1];
    EXPECT_EQ(WindowStateKind::Minimized, notes.Placement->State);
    EXPECT_EQ((*workspace.Monitors)[0]->StableId, notes.Placement->MonitorStableId);
    EXPECT_EQ(RectModel(100, 50, 900, 650), notes.Placement->NormalRectInMonitor);
    EXPECT_EQ(96, notes.Placement->DpiAtCapture);
}

// Ids are lower-case hexadecimal without hyphens or braces. They must also pass the check in
// AppPaths, so the two formats have to be changed together.
TEST_F(CaptureServiceTest, NewIdsAreFreshThirtyTwoHexDigits) {
    AddTwoMonitors();
    const Workspace first = capture.CaptureNew("a", settings);
    const Workspace second = capture.CaptureNew("b", settings);
    ASSERT_TRUE(first.Id.has_value());
    EXPECT_EQ(32u, first.Id->size());
    EXPECT_EQ(std::string::npos, first.Id->find_first_not_of("0123456789abcdef")) << *first.Id;
    EXPECT_TRUE(AppPaths::IsValidWorkspaceId(*first.Id));
    EXPECT_NE(first.Id, second.Id);
}

// The hint tells windows of one program apart: it is the number of windows before this one with
// the same executable name. The folder plays no part, so the copies under C:\Apps and D:\other
// count together.
TEST_F(CaptureServiceTest, InstanceHintsCountEarlierWindowsOfTheSameExecutableIgnoringCase) {
    desktop.AddMonitor("\\\\.\\DISPLAY1", RECT{0, 0, 1920, 1080}, true);
    desktop.AddAppWindow("one", "C", "C:\\Apps\\Code.exe");
    desktop.AddAppWindow("two", "C", "D:\\other\\CODE.EXE");
    desktop.AddAppWindow("nameless a", "C", std::nullopt);
    desktop.AddAppWindow("other", "C", "C:\\Apps\\Term.exe");
    desktop.AddAppWindow("three", "C", "C:\\Apps\\code.exe");
    desktop.AddAppWindow("nameless b", "C", std::nullopt);
    const Workspace workspace = capture.CaptureNew("hints", settings);
    std::vector<std::int32_t> hints;
    for (const auto& entry : *workspace.Windows) hints.push_back(entry->InstanceHint);
    // Code.exe gets 0, CODE.EXE 1 and code.exe 2, although other windows stand between them.
    // Term.exe starts its own count at 0, and the two windows without a path share one count,
    // giving 0 and 1.
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 0, 0, 2, 1}), hints);
}

// Such a window is still stored, but marked as one that cannot be started again. The missing path
// shows up as absent in the launch data and as an empty string in the match key.
TEST_F(CaptureServiceTest, AWindowWithoutImagePathIsNotRestorable) {
    desktop.AddMonitor("\\\\.\\DISPLAY1", RECT{0, 0, 1920, 1080}, true);
    desktop.AddAppWindow("anonymous", "C", std::nullopt);
    const Workspace workspace = capture.CaptureNew("x", settings);
    ASSERT_EQ(1u, workspace.Windows->size());
    const WindowEntry& entry = *(*workspace.Windows)[0];
    EXPECT_FALSE(entry.Restorable);
    EXPECT_EQ(LaunchType::Exe, entry.Launch->Type);
    EXPECT_EQ(std::nullopt, entry.Launch->ExePath);
    EXPECT_EQ(std::nullopt, entry.Launch->WorkingDir);
    EXPECT_EQ("", entry.MatchKey->ExePath);
}

// A placement is stored relative to a monitor, so with none present the window is left out instead
// of being stored without a place.
TEST_F(CaptureServiceTest, WithoutMonitorsNoWindowIsStored) {
    desktop.AddAppWindow("lonely", "C", "C:\\a.exe");
    const Workspace workspace = capture.CaptureNew("empty", settings);
    EXPECT_TRUE(workspace.Monitors->empty());
    EXPECT_TRUE(workspace.Windows->empty());
}

TEST_F(CaptureServiceTest, TheSettingsIgnoreListsApply) {
    desktop.AddMonitor("\\\\.\\DISPLAY1", RECT{0, 0, 1920, 1080}, true);
    desktop.AddAppWindow("kept", "Keep", "C:\\keep.exe");
    desktop.AddAppWindow("ignored", "Drop", "C:\\Drop.exe");
    // The list holds bare file names and is compared ignoring case: "drop.EXE" excludes the window
    // whose image is C:\Drop.exe.
    settings.IgnoredExeNames = std::vector<OptString>{"drop.EXE"};
    const Workspace workspace = capture.CaptureNew("x", settings);
    ASSERT_EQ(1u, workspace.Windows->size());
    EXPECT_EQ("kept", (*workspace.Windows)[0]->Title);
}

TEST_F(CaptureServiceTest, RecaptureRefreshesContentAndKeepsIdentity) {
    AddTwoMonitors();
    desktop.AddAppWindow("before", "C", "C:\\a.exe");
    Workspace workspace = capture.CaptureNew("Kept name", settings);
    // Slot and schema version are moved away from the 0 and 1 of a new capture, so a recapture
    // that reset them would be noticed.
    workspace.HotkeySlot = 4;
    workspace.SchemaVersion = 3;
    const OptString id = workspace.Id;
    const DateTimeOffset created = workspace.CreatedUtc;
    const auto oldMonitors = *workspace.Monitors;

    // A second scope in the middle of the test empties the desktop, so the recapture finds just
    // the one monitor and two windows added next.
    SimDesktopScope reset;
    desktop.AddMonitor("\\\\.\\DISPLAY7", RECT{0, 0, 1280, 720}, true, 120);
    desktop.AddAppWindow("after one", "C", "C:\\b.exe");
    desktop.AddAppWindow("after two", "C", "C:\\B.EXE");
    // Without this step the update time would equal the creation time, and the later check that it
    // is greater would fail.
    SimClock::Advance(1500);
    capture.Recapture(workspace, settings);

    EXPECT_EQ(id, workspace.Id);
    EXPECT_EQ("Kept name", workspace.Name);
    EXPECT_EQ(created, workspace.CreatedUtc);
    EXPECT_EQ(4, workspace.HotkeySlot);
    EXPECT_EQ(3, workspace.SchemaVersion);
    EXPECT_EQ(Clock::UtcNowTicks(), workspace.UpdatedUtc.UtcTicks());
    EXPECT_GT(workspace.UpdatedUtc, created);
    ASSERT_EQ(1u, workspace.Monitors->size());
    EXPECT_EQ("\\\\?\\DISPLAY#7#{e6f07b5f}", (*workspace.Monitors)[0]->StableId);
    ASSERT_EQ(2u, workspace.Windows->size());
    EXPECT_EQ("after one", (*workspace.Windows)[0]->Title);
    // b.exe and B.EXE are the same program, so the hints are counted anew during the recapture and
    // the second window gets 1.
    EXPECT_EQ(1, (*workspace.Windows)[1]->InstanceHint);
    EXPECT_EQ(120, (*workspace.Windows)[1]->Placement->DpiAtCapture);
    // The list copied before the recapture still has its two monitors, so replacing the
    // workspace's list does not reach into it.
    EXPECT_EQ(2u, oldMonitors.size());
}

// Each list is made absent in a workspace of its own, since a throw caused by one would hide
// whether the other is checked. An empty list is a different case and is accepted.
TEST_F(CaptureServiceTest, RecaptureOfAbsentListsThrows) {
    desktop.AddMonitor("\\\\.\\DISPLAY1", RECT{0, 0, 1920, 1080}, true);
    Workspace noMonitors;
    noMonitors.Monitors = std::nullopt;
    EXPECT_THROW(capture.Recapture(noMonitors, settings), NullReferenceException);
    Workspace noWindows;
    noWindows.Windows = std::nullopt;
    EXPECT_THROW(capture.Recapture(noWindows, settings), NullReferenceException);
}

}  // namespace
}  // namespace quorvane
