/*
 * Runs the capture service against real windows that a separate fixture process puts on the
 * desktop. A test starts the fixture, waits until its windows exist and have reached their state,
 * captures the desktop, and compares the entries that belong to the fixture with what was asked on
 * its command line. The waiting has to come first, because the windows appear and change in
 * another process while the test runs. Further tests check how the fixture itself ends, since the
 * capture tests rely on it, and that the native enumeration wrappers pass values and exceptions
 * through.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// The core's headers come before windows.h, whose macros would rename their members.
#include "core/services/CaptureService.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"
#include "support/win/FixtureProcess.h"

#undef GetMonitorInfo

namespace quorvane {

// Failures show rectangles by their edges.
inline void PrintTo(const RectModel& rect, std::ostream* out) {
    *out << "(" << rect.Left << ", " << rect.Top << ", " << rect.Right << ", " << rect.Bottom << ")";
}

namespace {

using namespace std::chrono_literals;
using wintest::FixtureProcess;
using wintest::Utf8;
using wintest::WaitFor;
using wintest::Wide;

// The entries of the fixture's windows, by class.
std::map<std::string, std::shared_ptr<WindowEntry>> FixtureEntries(const Workspace& workspace) {
    // The class is the key, so of two windows with one class the later would replace the earlier;
    // the fixture set uses distinct classes. The map is sorted, which gives the tests a fixed
    // order whatever the order of the windows on the desktop.
    std::map<std::string, std::shared_ptr<WindowEntry>> entries;
    for (const auto& entry : *workspace.Windows) {
        if (Text::EqualsIgnoreCase(*entry->MatchKey->ExeName, "FixtureWindows.exe")) {
            entries[*entry->MatchKey->WindowClass] = entry;
        }
    }
    return entries;
}

// Wine's ntdll exports this function and that of Windows does not. The library is loaded in every
// process, so its handle is at hand.
bool RunsOnWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Windows reports the rectangle the window was made with. Wine, for a window of another
// process, reports its current rectangle: the minimized or maximized one.
RectModel ExpectedNormalRect(::HWND hwnd, const RectModel& asked) {
    ::RECT current{};
    // The asked rectangle stands on Windows, and on Wine for hidden windows and those in normal
    // state. A maximized window asked for at 300,200,900,600 is instead expected at the rectangle
    // it has now, so it must not move between the capture and this call.
    if (!RunsOnWine() || IsWindowVisible(hwnd) == FALSE || (!IsIconic(hwnd) && !IsZoomed(hwnd))) return asked;
    GetWindowRect(hwnd, &current);
    return RectModel(current.left, current.top, current.right, current.bottom);
}

// Wine reports a window zoomed a moment before its rectangle reaches the maximized size:
// wait until the rectangle holds still, so the capture and the expectation read the same.
bool RectSettles(::HWND hwnd) {
    ::RECT before{};
    ::RECT after{};
    // Settled means two equal readings 150 ms apart. For a null handle both rectangles stay zero
    // and compare equal, so callers first wait for the window to exist.
    return WaitFor(
        [&] {
            GetWindowRect(hwnd, &before);
            Sleep(150);
            GetWindowRect(hwnd, &after);
            return EqualRect(&before, &after) != FALSE;
        },
        10s);
}

class CaptureUnderWineTest : public ::testing::Test {
protected:
    WindowEnumerator enumerator{static_cast<std::int32_t>(GetCurrentProcessId())};
    MonitorService monitors;
    // Built from the two members above, which must stay declared before it, since members are
    // initialised in the order of their declaration.
    CaptureService capture{enumerator, monitors};
    // Fresh for each test, so the ignore lists set in one do not reach another.
    AppSettings settings;
};

TEST_F(CaptureUnderWineTest, CapturesTheApplicationWindowsOfTheFixtureSet) {
    FixtureProcess fixture({"--set", "--timeout-ms", "60000"}, L"QvFixturePlain");
    ASSERT_TRUE(fixture.Started());
    // Waits for six windows, including the two that the capture must leave out: otherwise their
    // absence could just mean that they were not there yet. The minimized and the maximized one
    // must also have reached their state.
    ASSERT_TRUE(WaitFor(
        [&] {
            const ::HWND min = fixture.Find(L"QvFixtureMin");
            const ::HWND max = fixture.Find(L"QvFixtureMax");
            return fixture.Find(L"QvFixturePlain") && fixture.Find(L"QvFixtureTool") &&
                   fixture.Find(L"QvFixtureToolApp") && fixture.Find(L"QvFixtureOwned") && min && IsIconic(min) &&
                   max && IsZoomed(max);
        },
        10s));
    ASSERT_TRUE(RectSettles(fixture.Find(L"QvFixtureMax")));

    const Workspace workspace = capture.CaptureNew("Wine", settings);

    // Checked with ASSERT because the next line takes the first monitor. The values below describe
    // a desktop with a single screen of 1920 by 1080.
    ASSERT_EQ(1u, workspace.Monitors->size());
    const MonitorInfoModel& monitor = *workspace.Monitors->front();
    // Wine names its one monitor's device interface like \\?\DISPLAY#Default_Monitor#...
    EXPECT_EQ(0u, monitor.StableId->rfind("\\\\?\\DISPLAY#", 0)) << *monitor.StableId;
    EXPECT_EQ("\\\\.\\DISPLAY1", monitor.DeviceName);
    EXPECT_EQ(RectModel(0, 0, 1920, 1080), monitor.BoundsVirtual);
    EXPECT_EQ(96, monitor.Dpi);
    EXPECT_TRUE(monitor.IsPrimary);

    const auto entries = FixtureEntries(workspace);
    std::vector<std::string> classes;
    for (const auto& [className, entry] : entries) classes.push_back(className);
    // The tool window and the owned window are missing on purpose, while the tool window of class
    // QvFixtureToolApp counts as an application window. The list is in the map's alphabetical
    // order.
    EXPECT_EQ((std::vector<std::string>{"QvFixtureMax", "QvFixtureMin", "QvFixturePlain", "QvFixtureToolApp"}),
              classes);

    struct Row {
        const char* windowClass;
        std::string title;
        WindowStateKind state;
        RectModel rect;
    };
    // The rectangles are the ones asked for at creation, also for the minimized and the maximized
    // window, whose place on screen differs.
    const std::vector<Row> rows = {
        {"QvFixturePlain", "Caf\u00e9 \"Menu\" & <More>", WindowStateKind::Normal, RectModel(100, 100, 700, 500)},
        {"QvFixtureToolApp", "Fixture tool app", WindowStateKind::Normal, RectModel(720, 320, 1020, 520)},
        {"QvFixtureMin", "Fixture minimized", WindowStateKind::Minimized, RectModel(200, 150, 800, 550)},
        {"QvFixtureMax", "Fixture maximized", WindowStateKind::Maximized, RectModel(300, 200, 900, 600)},
    };
    const std::string exePath = Utf8(FixtureProcess::Path().wstring());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.windowClass);
        const auto found = entries.find(row.windowClass);
        // Must stop the test on a missing entry, as the next line dereferences the iterator.
        ASSERT_NE(entries.end(), found);
        const WindowEntry& entry = *found->second;
        EXPECT_EQ(row.title, entry.Title);
        EXPECT_TRUE(Text::EqualsIgnoreCase(*entry.MatchKey->ExePath, exePath)) << *entry.MatchKey->ExePath;
        EXPECT_EQ("FixtureWindows.exe", entry.MatchKey->ExeName);
        EXPECT_EQ(entry.MatchKey->ExePath, entry.Launch->ExePath);
        EXPECT_EQ(std::string(PathText::FolderPart(*entry.MatchKey->ExePath)), entry.Launch->WorkingDir);
        EXPECT_TRUE(entry.Restorable);
        EXPECT_EQ(row.state, entry.Placement->State);
        // With the monitor's corner at (0, 0), coordinates on the screen and within the monitor
        // are the same numbers.
        EXPECT_EQ(ExpectedNormalRect(fixture.Find(Wide(row.windowClass)), row.rect),
                  entry.Placement->NormalRectInMonitor);
        EXPECT_EQ(monitor.StableId, entry.Placement->MonitorStableId);
        EXPECT_EQ(96, entry.Placement->DpiAtCapture);
    }
    // Walks the workspace's own list and not the map, because the order matters here: the hints
    // count 0 to 3 across the program's windows although each has a different class.
    std::vector<std::int32_t> hints;
    for (const auto& entry : *workspace.Windows) {
        if (*entry->MatchKey->ExeName == "FixtureWindows.exe") hints.push_back(entry->InstanceHint);
    }
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2, 3}), hints);
}

TEST_F(CaptureUnderWineTest, OneWindowFromTheCommandLineAndTheIgnoreLists) {
    FixtureProcess fixture({"--title", "Only \"one\"", "--class", "QvFixtureSingle", "--rect", "40,60,640,460",
                            "--state", "max", "--timeout-ms", "60000"},
                           L"QvFixtureSingle");
    ASSERT_TRUE(fixture.Started());
    ASSERT_TRUE(WaitFor(
        [&] {
            const ::HWND hwnd = fixture.Find(L"QvFixtureSingle");
            return hwnd && IsZoomed(hwnd);
        },
        10s));
    ASSERT_TRUE(RectSettles(fixture.Find(L"QvFixtureSingle")));

    auto entries = FixtureEntries(capture.CaptureNew("single", settings));
    // Guards the dereference of begin() below.
    ASSERT_EQ(1u, entries.size());
    const WindowEntry& entry = *entries.begin()->second;
    EXPECT_EQ("QvFixtureSingle", entry.MatchKey->WindowClass);
    EXPECT_EQ("Only \"one\"", entry.Title);
    EXPECT_EQ(WindowStateKind::Maximized, entry.Placement->State);
    EXPECT_EQ(ExpectedNormalRect(fixture.Find(L"QvFixtureSingle"), RectModel(40, 60, 640, 460)),
              entry.Placement->NormalRectInMonitor);

    // Written in lower case while the window's class is mixed, so the match has to ignore case.
    settings.IgnoredClasses = std::vector<OptString>{"qvfixturesingle"};
    EXPECT_TRUE(FixtureEntries(capture.CaptureNew("ignored", settings)).empty());
    // Cleared first, so that an empty result can come from the program's name alone.
    settings.IgnoredClasses = std::vector<OptString>{};
    settings.IgnoredExeNames = std::vector<OptString>{"FIXTUREWINDOWS.EXE"};
    EXPECT_TRUE(FixtureEntries(capture.CaptureNew("ignored", settings)).empty());
}

TEST_F(CaptureUnderWineTest, TheFixtureLeavesOnWmCloseOfItsMainWindow) {
    ::DWORD exitCode = 259;
    {
        // The inner block ends the fixture object before the exit code is judged. The code starts
        // as 259, the value Windows reports for a process still running, so a failed query cannot
        // pass for 0.
        FixtureProcess fixture({"--class", "QvFixtureClosing", "--timeout-ms", "60000"}, L"QvFixtureClosing");
        ASSERT_TRUE(fixture.Started());
        ASSERT_TRUE(WaitFor([&] { return fixture.Find(L"QvFixtureClosing") != nullptr; }, 10s));
        // A handle of the test's own, opened before the window is closed, keeps the exit code
        // readable after the process has ended.
        const ::HANDLE process =
            OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, fixture.ProcessId());
        ASSERT_NE(nullptr, process);
        PostMessageW(fixture.Find(L"QvFixtureClosing"), WM_CLOSE, 0, 0);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 5000));
        GetExitCodeProcess(process, &exitCode);
        CloseHandle(process);
    }
    EXPECT_EQ(0u, exitCode);
}

TEST_F(CaptureUnderWineTest, TheFixtureEndsItselfAfterItsTimeout) {
    FixtureProcess fixture({"--class", "QvFixtureTimeout", "--timeout-ms", "300"}, L"QvFixtureTimeout");
    ASSERT_TRUE(fixture.Started());
    const ::HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, fixture.ProcessId());
    ASSERT_NE(nullptr, process);
    // Nobody closes the window: the fixture has to leave by itself after its 300 ms, well within
    // these 10 seconds.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 10000));
    ::DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    // A code other than the 0 of a normal close tells that the timeout ended it.
    EXPECT_EQ(2u, exitCode);
}

TEST(NativeMethodsUnderWine, EnumerationsHandTheCallersValueToTheCallback) {
    int windows = 0;
    // Returning 1 continues the enumeration; 0 would stop it after the first window. The values 77
    // and 88 differ, so the two enumerations cannot be confused.
    NativeMethods::EnumWindows(
        [&](quorvane::HWND, LPARAM value) {
            EXPECT_EQ(77, value);
            ++windows;
            return 1;
        },
        77);
    int monitors = 0;
    NativeMethods::EnumDisplayMonitors(
        0, nullptr,
        [&](HMONITOR monitor, quorvane::HDC, quorvane::RECT* rect, LPARAM value) {
            EXPECT_EQ(88, value);
            MONITORINFOEX info = MONITORINFOEX::Create();
            EXPECT_NE(0, NativeMethods::GetMonitorInfo(monitor, &info));
            // Without a device context or clipping area the callback receives the monitor's whole
            // rectangle, which must agree with the monitor's own information.
            EXPECT_EQ(rect->right, info.Monitor.right);
            ++monitors;
            return 1;
        },
        88);
    EXPECT_GT(windows, 0);
    EXPECT_EQ(1, monitors);
}

TEST(NativeMethodsUnderWine, AnExceptionFromTheCallbackReachesTheCaller) {
    // The return type is spelled out because a body that just throws would be deduced as void. The
    // callback runs when there is a monitor to report, and the thrown int must arrive with its
    // type intact.
    EXPECT_THROW(NativeMethods::EnumDisplayMonitors(
                     0, nullptr, [](HMONITOR, quorvane::HDC, quorvane::RECT*, LPARAM) -> BOOL { throw 42; }, 0),
                 int);
}

}  // namespace
}  // namespace quorvane
