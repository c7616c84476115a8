/*
 * Checks the simulated desktop itself, since the other tests can be no better than its answers.
 * Windows and programs are registered with SimDesktop, then NativeMethods and ShellExecution are
 * called as production code would call them, and the results are compared with the changed state
 * and with the log of recorded calls. Programs show their windows by virtual time, so those tests
 * move the clock by hand. The last test checks that nothing outlives the scope that set it up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/interop/NativeMethods.h"
#include "core/platform/ShellExecution.h"
#include "unit/capture/CaptureDesktop.h"

namespace quorvane {
namespace {

std::vector<std::string> CallNames(const std::vector<SimCall>& calls) {
    std::vector<std::string> names;
    for (const SimCall& call : calls) names.push_back(call.Name);
    return names;
}

// Lists the windows as an enumerating caller sees them, topmost first. The callback returns 1
// because 0 would end the enumeration after the first window.
std::vector<HWND> Handles() {
    std::vector<HWND> handles;
    NativeMethods::EnumWindows(
        [&](HWND hwnd, LPARAM) {
            handles.push_back(hwnd);
            return 1;
        },
        0);
    return handles;
}

class SimDesktopTest : public ::testing::Test {
protected:
    CaptureDesktop desktop;
    SimDesktop& sim = SimDesktop::Instance();
};

// The return value says whether the window was visible before, not whether the call worked: the
// hidden window returns 0 and is still maximized and shown. Show commands 1, 2 and 3 are normal,
// minimized and maximized.
TEST_F(SimDesktopTest, ShowWindowReturnsThePreviousVisibilityAndSetsTheShowCommand) {
    struct Row {
        const char* name;
        bool visibleBefore;
        std::uint32_t showCmdBefore;
        ShowWindowCommand command;
        BOOL result;
        std::uint32_t showCmdAfter;
    };
    const std::vector<Row> rows = {
        {"restore a minimized window", true, 2, ShowWindowCommand::SW_RESTORE, 1, 1},
        {"maximize a hidden window", false, 1, ShowWindowCommand::SW_MAXIMIZE, 0, 3},
        {"minimize a maximized window", true, 3, ShowWindowCommand::SW_MINIMIZE, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimWindow window;
        window.Visible = row.visibleBefore;
        window.ShowCmd = row.showCmdBefore;
        const HWND hwnd = sim.AddWindow(window);
        EXPECT_EQ(row.result, NativeMethods::ShowWindow(hwnd, row.command));
        EXPECT_EQ(row.showCmdAfter, sim.GetWindow(hwnd)->ShowCmd);
        EXPECT_TRUE(sim.GetWindow(hwnd)->Visible);
    }
}

// The call takes a position and a size, while the window stores edges: x -1900 with width 800
// gives a right edge of -1100. A window that is not in the normal state must keep its normal
// position, or it would be restored to the wrong place.
TEST_F(SimDesktopTest, SetWindowPosMovesTheWindowAndInTheNormalStateItsNormalPosition) {
    SimWindow normal;
    normal.NormalPosition = RECT{0, 0, 10, 10};
    const HWND normalHwnd = sim.AddWindow(normal);
    SimWindow maximized = normal;
    maximized.ShowCmd = 3;
    const HWND maximizedHwnd = sim.AddWindow(maximized);
    const auto flags = SetWindowPosFlags::SWP_NOZORDER_NOACTIVATE;

    EXPECT_EQ(1, NativeMethods::SetWindowPos(normalHwnd, 0, -1900, 20, 800, 600, flags));
    EXPECT_EQ(1, NativeMethods::SetWindowPos(maximizedHwnd, 0, 5, 6, 7, 8, flags));
    const SimWindow movedNormal = *sim.GetWindow(normalHwnd);
    EXPECT_EQ((std::vector<std::int32_t>{-1900, 20, -1100, 620}),
              (std::vector<std::int32_t>{movedNormal.WindowRect.left, movedNormal.WindowRect.top,
                                         movedNormal.WindowRect.right, movedNormal.WindowRect.bottom}));
    EXPECT_EQ(-1100, movedNormal.NormalPosition.right);
    const SimWindow movedMaximized = *sim.GetWindow(maximizedHwnd);
    // Right is 5 + 7 = 12 for the window as shown, while the normal position keeps its 10.
    EXPECT_EQ(12, movedMaximized.WindowRect.right);
    EXPECT_EQ(10, movedMaximized.NormalPosition.right);

    // From here on the call reports failure for this window, and a failed call must leave the
    // position untouched.
    sim.FailSetWindowPos(normalHwnd);
    EXPECT_EQ(0, NativeMethods::SetWindowPos(normalHwnd, 0, 1, 1, 1, 1, flags));
    EXPECT_EQ(-1900, sim.GetWindow(normalHwnd)->WindowRect.left);
}

TEST_F(SimDesktopTest, ChangesAreRecordedInOrderFailuresIncluded) {
    const HWND hwnd = sim.AddWindow(SimWindow{});
    NativeMethods::ShowWindow(hwnd, ShowWindowCommand::SW_RESTORE);
    NativeMethods::SetWindowPos(hwnd, 0, 1, 2, 3, 4, SetWindowPosFlags::SWP_NOZORDER_NOACTIVATE);
    // No window has this handle. The call fails but is logged all the same, so a test can see
    // attempts as well as changes.
    NativeMethods::SetWindowPos(0xBAD0, 0, 5, 6, 7, 8, SetWindowPosFlags::SWP_NOZORDER_NOACTIVATE);
    ShellExecution::AllowSetForegroundWindow(ShellExecution::ASFW_ANY);
    const auto calls = sim.Calls();
    EXPECT_EQ((std::vector<std::string>{"ShowWindow", "SetWindowPos", "SetWindowPos", "AllowSetForeground"}),
              CallNames(calls));
    // The log keeps the raw arguments: SW_RESTORE is 9, and ASFW_ANY in the last call is -1.
    EXPECT_EQ(9, calls[0].A);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 4}),
              (std::vector<std::int32_t>{calls[1].A, calls[1].B, calls[1].C, calls[1].D}));
    EXPECT_EQ(0xBAD0u, calls[2].Hwnd);
    EXPECT_EQ(-1, calls[3].A);
    sim.ClearCalls();
    EXPECT_TRUE(sim.Calls().empty());
}

// The window is given an owner, styles, texts and a process before it is removed. If a query still
// answered from the old data, the result would differ from the zero expected.
TEST_F(SimDesktopTest, CallsOnARemovedWindowFailLikeWindows) {
    SimWindow window;
    window.Title = "Gone";
    window.ClassName = "GoneClass";
    window.Owner = 0x42;
    window.ExStyle = NativeMethods::WS_EX_APPWINDOW;
    window.ProcessId = 77;
    const HWND hwnd = sim.AddWindow(window);
    sim.RemoveWindow(hwnd);

    // Buffer and process id start with leftover values to show that a failing call overwrites
    // them: the text with an empty string and the id with 0.
    char16_t buffer[16] = u"stale";
    DWORD processId = 99;
    WINDOWPLACEMENT placement = WINDOWPLACEMENT::Create();
    RECT rect;
    std::int32_t cloaked = 0;
    EXPECT_EQ(0, NativeMethods::IsWindowVisible(hwnd));
    EXPECT_EQ(0, NativeMethods::GetWindowTextLength(hwnd));
    EXPECT_EQ(0, NativeMethods::GetWindowText(hwnd, buffer, 16));
    EXPECT_EQ(u'\0', buffer[0]);
    EXPECT_EQ(0, NativeMethods::GetClassName(hwnd, buffer, 16));
    EXPECT_EQ(0u, NativeMethods::GetWindowThreadProcessId(hwnd, &processId));
    EXPECT_EQ(0u, processId);
    EXPECT_EQ(0u, NativeMethods::GetWindow(hwnd, GetWindowCommand::GW_OWNER));
    EXPECT_EQ(0, NativeMethods::GetWindowLongPtr(hwnd, GetWindowLongIndex::GWL_EXSTYLE));
    EXPECT_EQ(0, NativeMethods::GetWindowPlacement(hwnd, &placement));
    EXPECT_EQ(0, NativeMethods::GetWindowRect(hwnd, &rect));
    // This function returns an HRESULT, where 0 means success, so failure is checked the other way
    // round here.
    EXPECT_NE(0, NativeMethods::DwmGetWindowAttribute(hwnd, DwmWindowAttribute::DWMWA_CLOAKED, &cloaked, 4));
    EXPECT_EQ(0, NativeMethods::ShowWindow(hwnd, ShowWindowCommand::SW_RESTORE));
}

// Capacity counts UTF-16 units including the NUL, and the return value counts the units copied
// without it.
TEST_F(SimDesktopTest, TextBuffersTakeAtMostTheirCapacityLessTheNul) {
    SimWindow window;
    window.Title = "T\u00edtulo \U0001F600";  // 9 UTF-16 units
    window.ClassName = "ClassName";
    const HWND hwnd = sim.AddWindow(window);
    struct Row {
        const char* name;
        std::int32_t capacity;
        std::int32_t copied;
        std::u16string text;
    };
    // With a capacity of 9 only 8 units fit, which cuts the emoji between its two surrogates and
    // leaves 0xD83D on its own. The cut is made by units, not by whole characters, so callers have
    // to size the buffer from the text length plus one.
    const std::vector<Row> rows = {
        {"room for all", 20, 9, u"T\u00edtulo \U0001F600"},
        {"exactly enough", 10, 9, u"T\u00edtulo \U0001F600"},
        {"one short", 9, 8, u"T\u00edtulo \xD83D"},
        {"only the NUL", 1, 0, u""},
    };
    EXPECT_EQ(9, NativeMethods::GetWindowTextLength(hwnd));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The filler would show up after the text if the terminating NUL were not written, because
        // c_str() is read up to the first NUL.
        std::u16string buffer(32, u'#');
        EXPECT_EQ(row.copied, NativeMethods::GetWindowText(hwnd, buffer.data(), row.capacity));
        EXPECT_EQ(row.text, std::u16string(buffer.c_str()));
    }
    char16_t classBuffer[5] = {};
    EXPECT_EQ(4, NativeMethods::GetClassName(hwnd, classBuffer, 5));
    EXPECT_EQ(u"Clas", std::u16string(classBuffer));
}

// Starting a program reports its process at once, but its windows come later, as with a real slow
// application. Code that waits for them has to keep looking while time passes.
TEST_F(SimDesktopTest, AStartedProgramsWindowsAppearOnTopOnceItsDelayHasPassed) {
    const HWND existing = sim.AddWindow(SimWindow{});
    SimProgram program;
    program.ImagePath = "C:\\Apps\\Slow.exe";
    program.DelayMilliseconds = 1200;
    SimWindow first;
    first.Title = "Slow main";
    SimWindow second;
    second.Title = "Slow palette";
    program.Windows = {first, second};
    sim.AddProgram(program);

    // The path differs from the registered one in case and is still found.
    const ShellStartResult started = ShellExecution::Start("c:\\apps\\slow.exe", "", "C:\\Apps");
    ASSERT_TRUE(started.Started);
    ASSERT_TRUE(started.ProcessId.has_value());
    EXPECT_EQ(std::vector<HWND>{existing}, Handles());
    // At 1199 of 1200 milliseconds nothing has appeared; the one added next reaches the delay
    // exactly, and that is enough.
    SimClock::Advance(1199);
    EXPECT_EQ(std::vector<HWND>{existing}, Handles());
    SimClock::Advance(1);
    const auto windows = sim.Windows();
    ASSERT_EQ(3u, windows.size());
    // New windows go in front of the existing one and keep the order in which the program lists
    // them.
    EXPECT_EQ("Slow main", windows[0].Title);
    EXPECT_EQ("Slow palette", windows[1].Title);
    EXPECT_EQ(*started.ProcessId, windows[0].ProcessId);
    EXPECT_EQ(*started.ProcessId, windows[1].ProcessId);
    EXPECT_NE(windows[0].Hwnd, windows[1].Hwnd);

    const SimCall call = sim.Calls().front();
    EXPECT_EQ("ShellStart", call.Name);
    // The log keeps the path as the caller wrote it, while the process below reports the path the
    // program was registered with.
    EXPECT_EQ("c:\\apps\\slow.exe", call.File);
    EXPECT_EQ("", call.Arguments);
    EXPECT_EQ("C:\\Apps", call.WorkingFolder);

    // The started process answers image path queries like any other.
    const HANDLE process =
        NativeMethods::OpenProcess(ProcessAccessFlags::PROCESS_QUERY_LIMITED_INFORMATION, 0, *started.ProcessId);
    char16_t path[64] = {};
    // The size goes in as the capacity of the buffer and comes out as the length without the NUL,
    // here 16.
    DWORD size = 64;
    EXPECT_EQ(1, NativeMethods::QueryFullProcessImageName(process, 0, path, &size));
    EXPECT_EQ(u"C:\\Apps\\Slow.exe", std::u16string(path));
    EXPECT_EQ(16u, size);
    EXPECT_EQ(1, NativeMethods::CloseHandle(process));
}

TEST_F(SimDesktopTest, ShellStartsOfOtherFiles) {
    // A file that is not registered starts only if it exists on disk, so the first row needs a
    // real one. The temporary stream on the next line is closed at the end of its statement,
    // before any start is tried.
    const std::filesystem::path onDisk = std::filesystem::temp_directory_path() / "quorvane-sim-start-test.exe";
    std::ofstream(onDisk) << "MZ";
    SimProgram failing;
    failing.ImagePath = "C:\\Denied.exe";
    failing.FailWithError = 5;
    sim.AddProgram(failing);
    SimProgram silent;
    silent.ImagePath = "explorer.exe";
    silent.ReportsProcess = false;
    sim.AddProgram(silent);

    struct Row {
        const char* name;
        std::string file;
        bool started;
        bool reportsProcess;
        std::uint32_t error;
    };
    // The codes are those of Windows: 2 for a file that is not found and 5 for access denied. The
    // last row shows that a start can succeed without a process id, so a missing id must not be
    // read as failure.
    const std::vector<Row> rows = {
        {"unregistered file on disk", onDisk.string(), true, true, 0},
        {"missing file", "/nowhere/missing.exe", false, false, 2},
        {"registered failure", "C:\\Denied.exe", false, false, 5},
        {"registered without a reported process", "explorer.exe", true, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ShellStartResult result = ShellExecution::Start(row.file, "shell:AppsFolder\\X", "");
        EXPECT_EQ(row.started, result.Started);
        EXPECT_EQ(row.reportsProcess, result.ProcessId.has_value());
        EXPECT_EQ(row.error, result.ErrorCode);
        // A message comes with each failure and is empty after each success.
        EXPECT_EQ(row.started, result.ErrorMessage.empty());
    }
    EXPECT_TRUE(sim.Windows().empty());
    // The two failed starts are logged like the two that worked.
    EXPECT_EQ(4u, sim.Calls().size());
    std::filesystem::remove(onDisk);
}

// The inner block leaves something behind in each kind of state, and its end destroys the desktop
// object. No fixture or new scope is active afterwards, so the checks see what the destructor
// alone has reset.
TEST(SimDesktopScopeTest, ResetsEverything) {
    {
        CaptureDesktop desktop;
        desktop.AddAppWindow("w", "c", "C:\\a.exe");
        desktop.AddMonitor("\\\\.\\DISPLAY1", RECT{0, 0, 10, 10});
        SimDesktop::Instance().SetShellWindow(0x10);
        NativeMethods::ShowWindow(0x10, ShowWindowCommand::SW_RESTORE);
        // The handle is left open on purpose: the reset has to bring the count of open handles
        // back to 0 as well.
        NativeMethods::OpenProcess(ProcessAccessFlags::PROCESS_QUERY_LIMITED_INFORMATION, 0,
                                   SimDesktop::Instance().Windows().front().ProcessId);
        // If the hook outlived the reset, it would throw in whichever later call runs it. It is
        // set last, so that it cannot disturb the setup above.
        SimDesktop::Instance().SetCallHook([](std::string_view, HWND) { throw std::runtime_error("hook"); });
    }
    SimDesktop& sim = SimDesktop::Instance();
    EXPECT_TRUE(sim.Windows().empty());
    EXPECT_TRUE(sim.Calls().empty());
    EXPECT_EQ(0u, sim.OpenProcessHandles());
    EXPECT_EQ(0u, NativeMethods::GetShellWindow());
    int monitors = 0;
    // The callback returns the running count, which is not zero, so it would go on through all
    // monitors that were left.
    NativeMethods::EnumDisplayMonitors(
        0, nullptr, [&](HMONITOR, HDC, RECT*, LPARAM) { return ++monitors; }, 0);
    EXPECT_EQ(0, monitors);
    EXPECT_EQ(0, NativeMethods::IsWindowVisible(0x10));
}

}  // namespace
}  // namespace quorvane
