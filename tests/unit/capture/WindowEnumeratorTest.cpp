#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/WindowEnumerator.h"
#include "unit/capture/CaptureDesktop.h"

namespace quorvane {
namespace {

std::vector<std::string> Titles(const LiveWindowList& windows) {
    std::vector<std::string> titles;
    for (const auto& window : windows) titles.push_back(window->Title);
    return titles;
}

class WindowEnumeratorTest : public ::testing::Test {
protected:
    CaptureDesktop desktop;
    // The enumerator is told which process id counts as its own, and leaves that process's windows
    // out.
    WindowEnumerator enumerator{CaptureDesktop::OwnProcessId};
};

TEST_F(WindowEnumeratorTest, IncludeTestsLeaveOutWhatIsNoApplicationWindow) {
    struct Row {
        const char* name;
        std::function<void(SimWindow&)> change;
        bool listed;
    };
    const HWND owner = desktop.AddAppWindow("Owner", "OwnerClass", "C:\\Apps\\Owner.exe");
    const std::vector<Row> rows = {
        {"plain application window", [](SimWindow&) {}, true},
        {"invisible", [](SimWindow& w) { w.Visible = false; }, false},
        {"no title", [](SimWindow& w) { w.Title.clear(); }, false},
        {"owned", [owner](SimWindow& w) { w.Owner = owner; }, false},
        {"tool window", [](SimWindow& w) { w.ExStyle = NativeMethods::WS_EX_TOOLWINDOW; }, false},
        {"tool window that is also an app window",
         [](SimWindow& w) { w.ExStyle = NativeMethods::WS_EX_TOOLWINDOW | NativeMethods::WS_EX_APPWINDOW; }, true},
        {"app window without tool style", [](SimWindow& w) { w.ExStyle = NativeMethods::WS_EX_APPWINDOW; }, true},
        {"cloaked", [](SimWindow& w) { w.Cloaked = true; }, false},
        {"cloaked but the query fails",
         [](SimWindow& w) {
             w.Cloaked = true;
             w.CloakQueryFails = true;
         },
         true},
        {"process id 0", [](SimWindow& w) { w.ProcessId = 0; }, false},
        {"own process", [](SimWindow& w) { w.ProcessId = CaptureDesktop::OwnProcessId; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimWindow window;
        window.Title = "Candidate";
        window.ClassName = "CandidateClass";
        window.ProcessId = desktop.Desktop().AddProcess("C:\\Apps\\Candidate.exe");
        row.change(window);
        const HWND hwnd = desktop.Desktop().AddWindow(window, true);
        const auto titles = Titles(enumerator.Enumerate(nullptr));
        const std::vector<std::string> expected =
            row.listed ? std::vector<std::string>{"Candidate", "Owner"} : std::vector<std::string>{"Owner"};
        EXPECT_EQ(expected, titles);
        desktop.Desktop().RemoveWindow(hwnd);
    }
}

TEST_F(WindowEnumeratorTest, TheShellWindowIsLeftOut) {
    const HWND shell = desktop.AddAppWindow("Program Manager", "Progman", "C:\\Windows\\explorer.exe");
    desktop.AddAppWindow("Editor", "Notepad", "C:\\Windows\\notepad.exe");
    // The window has a title and a process like the other one; being set as the shell window is
    // what keeps it out.
    desktop.Desktop().SetShellWindow(shell);
    EXPECT_EQ(std::vector<std::string>{"Editor"}, Titles(enumerator.Enumerate(nullptr)));
}

TEST_F(WindowEnumeratorTest, ListsInZOrderTopmostFirst) {
    desktop.AddAppWindow("first", "A", "C:\\a.exe");
    const HWND second = desktop.AddAppWindow("second", "B", "C:\\b.exe");
    desktop.AddAppWindow("third", "C", "C:\\c.exe");
    // Added windows go below the earlier ones, so the order was first, second, third until this
    // call.
    desktop.Desktop().BringToTop(second);
    EXPECT_EQ((std::vector<std::string>{"second", "first", "third"}), Titles(enumerator.Enumerate(nullptr)));
}

TEST_F(WindowEnumeratorTest, FillsEveryMemberOfTheListedWindow) {
    // The accents and the emoji have to survive the way through UTF-16 buffers and back, and the
    // negative edges must keep their sign.
    const HWND hwnd = desktop.AddAppWindow("Caf\u00e9 \U0001F600 \"quoted\"", "Chrome_WidgetWin_1",
                                           "C:\\Program Files\\Br\u00f6wser\\browser.exe", RECT{-1800, 20, -900, 700});
    const auto windows = enumerator.Enumerate(nullptr);
    ASSERT_EQ(1u, windows.size());
    const LiveWindow& window = *windows[0];
    EXPECT_EQ(hwnd, window.Hwnd);
    EXPECT_EQ(desktop.Desktop().GetWindow(hwnd)->ProcessId, window.ProcessId);
    EXPECT_EQ("Caf\u00e9 \U0001F600 \"quoted\"", window.Title);
    EXPECT_EQ("Chrome_WidgetWin_1", window.ClassName);
    EXPECT_EQ("C:\\Program Files\\Br\u00f6wser\\browser.exe", window.ExePath);
    EXPECT_EQ("browser.exe", window.ExeName);
    EXPECT_EQ(std::nullopt, window.Aumid);
    EXPECT_EQ(RectModel(-1800, 20, -900, 700), window.NormalRect);
    EXPECT_EQ(WindowStateKind::Normal, window.State);
}

// The whole file name is compared, without regard to case and after either kind of slash, so the
// name ending in .bak stays listed. This exclusion does not depend on settings: nullptr and
// default settings give the same list.
TEST_F(WindowEnumeratorTest, TheEditorsWindowsAreNeverListed) {
    desktop.AddAppWindow("Editor", "EditorClass", "C:\\Tools\\Quorvane.Editor.exe");
    desktop.AddAppWindow("Editor upper", "EditorClass", "C:\\Tools\\QUORVANE.EDITOR.EXE");
    desktop.AddAppWindow("Editor lower", "EditorClass", "D:/tools/quorvane.editor.exe");
    desktop.AddAppWindow("Not the editor", "EditorClass", "C:\\Tools\\Quorvane.Editor.exe.bak");
    AppSettings settings;
    EXPECT_EQ(std::vector<std::string>{"Not the editor"}, Titles(enumerator.Enumerate(nullptr)));
    EXPECT_EQ(std::vector<std::string>{"Not the editor"}, Titles(enumerator.Enumerate(&settings)));
}

TEST_F(WindowEnumeratorTest, IgnoreListsApplyOnlyWithSettings) {
    desktop.AddAppWindow("Notes", "Notepad", "C:\\Windows\\notepad.exe");
    desktop.AddAppWindow("Calc", "CalcFrame", "C:\\Windows\\calc.exe");
    desktop.AddAppWindow("No image", "Anonymous", std::nullopt);
    desktop.AddAppWindow("No class", "", "C:\\Windows\\paint.exe");
    struct Row {
        const char* name;
        StringList exeNames;
        StringList classes;
        std::vector<std::string> listed;
    };
    const std::vector<std::string> all = {"Notes", "Calc", "No image", "No class"};
    const std::vector<Row> rows = {
        {"empty lists", std::vector<OptString>{}, std::vector<OptString>{}, all},
        {"absent lists", std::nullopt, std::nullopt, all},
        {"executable name in another case",
         std::vector<OptString>{"NOTEPAD.EXE"},
         std::nullopt,
         {"Calc", "No image", "No class"}},
        {"class in another case", std::nullopt, std::vector<OptString>{"calcframe"}, {"Notes", "No image", "No class"}},
        {"absent entries match nothing", std::vector<OptString>{std::nullopt}, std::vector<OptString>{std::nullopt},
         all},
        {"empty executable entry leaves out windows without an image path",
         std::vector<OptString>{""},
         std::nullopt,
         {"Notes", "Calc", "No class"}},
        {"empty class entry leaves out windows without a class name",
         std::nullopt,
         std::vector<OptString>{""},
         {"Notes", "Calc", "No image"}},
        {"a full path is no executable name", std::vector<OptString>{"C:\\Windows\\notepad.exe"}, std::nullopt, all},
        {"both lists",
         std::vector<OptString>{std::nullopt, "calc.exe"},
         std::vector<OptString>{"Notepad"},
         {"No image", "No class"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings settings;
        settings.IgnoredExeNames = row.exeNames;
        settings.IgnoredClasses = row.classes;
        EXPECT_EQ(row.listed, Titles(enumerator.Enumerate(&settings)));
        EXPECT_EQ(all, Titles(enumerator.Enumerate(nullptr)));
    }
}

// Show commands 2 and 7 give Minimized and 3 gives Maximized, while 1 and 6 give Normal. The
// rectangle is the restore position even for a minimized window, whose current rectangle lies far
// off screen. When the placement cannot be read its show command is lost too, so the failing row
// with 3 gives Normal and the current rectangle. If that read fails as well, a default rectangle
// remains.
TEST_F(WindowEnumeratorTest, StateAndRectangleComeFromThePlacementWithFallbacks) {
    struct Row {
        const char* name;
        std::uint32_t showCmd;
        bool placementFails;
        bool windowRectFails;
        WindowStateKind state;
        RectModel rect;
    };
    const RECT normal{10, 20, 810, 620};
    const RECT current{-32000, -32000, -31840, -31970};
    const std::vector<Row> rows = {
        {"shown normally", 1, false, false, WindowStateKind::Normal, RectModel(10, 20, 810, 620)},
        {"minimized", 2, false, false, WindowStateKind::Minimized, RectModel(10, 20, 810, 620)},
        {"minimized without activation", 7, false, false, WindowStateKind::Minimized, RectModel(10, 20, 810, 620)},
        {"maximized", 3, false, false, WindowStateKind::Maximized, RectModel(10, 20, 810, 620)},
        {"another show command", 6, false, false, WindowStateKind::Normal, RectModel(10, 20, 810, 620)},
        {"placement fails: the window rectangle", 3, true, false, WindowStateKind::Normal,
         RectModel(-32000, -32000, -31840, -31970)},
        {"placement and window rectangle fail", 2, true, true, WindowStateKind::Normal, RectModel()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimWindow window;
        window.Title = "Placed";
        window.ShowCmd = row.showCmd;
        window.NormalPosition = normal;
        window.WindowRect = current;
        window.PlacementFails = row.placementFails;
        window.WindowRectFails = row.windowRectFails;
        const HWND hwnd = desktop.AddWindow(window);
        const auto windows = enumerator.Enumerate(nullptr);
        ASSERT_EQ(1u, windows.size());
        EXPECT_EQ(row.state, windows[0]->State);
        EXPECT_EQ(row.rect, windows[0]->NormalRect);
        // Without this the next row would find two windows and stop at the size check.
        desktop.Desktop().RemoveWindow(hwnd);
    }
}

// The path is lost in three ways: a process added as locked, one without an image path, and an id
// for which no process was added. The windows are still listed, with path and name both empty, and
// the last check requires that no process handle stays open after successful or failed queries.
TEST_F(WindowEnumeratorTest, AProcessThatCannotBeReadGivesEmptyPathsAndEveryHandleIsClosed) {
    SimWindow locked;
    locked.Title = "Elevated";
    locked.ProcessId = desktop.Desktop().AddProcess("C:\\Admin\\tool.exe", true);
    desktop.AddWindow(locked);
    desktop.AddAppWindow("Unqueryable", "Cls", std::nullopt);
    SimWindow unknown;
    unknown.Title = "Unknown process";
    unknown.ProcessId = 999'999;
    desktop.AddWindow(unknown);
    desktop.AddAppWindow("Readable", "Cls", "C:\\ok.exe");

    const auto windows = enumerator.Enumerate(nullptr);
    ASSERT_EQ(4u, windows.size());
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(windows[i]->Title);
        EXPECT_EQ("", windows[i]->ExePath);
        EXPECT_EQ("", windows[i]->ExeName);
    }
    EXPECT_EQ("ok.exe", windows[3]->ExeName);
    EXPECT_EQ(0u, desktop.Desktop().OpenProcessHandles());
}

TEST_F(WindowEnumeratorTest, TextsAreReadThroughBuffersOfTheirLimits) {
    // Longer than the class name buffer, which takes 255 units besides the NUL, so 45 of the 300
    // letters are dropped.
    const std::string longClass(300, 'k');
    const HWND hwnd = desktop.AddAppWindow("Growing", longClass, "C:\\a.exe");
    // The title grows between its length and its text, as a busy window's may.
    desktop.Desktop().SetCallHook([hwnd](std::string_view operation, HWND target) {
        // The hook runs before the text is copied. Room was made for the 7 units of the first
        // title, so the longer one is cut back to those 7 instead of running past the buffer.
        if (operation == "GetWindowText" && target == hwnd) {
            SimDesktop::Instance().UpdateWindow(hwnd, [](SimWindow& w) { w.Title = "Growing longer"; });
        }
    });
    const auto windows = enumerator.Enumerate(nullptr);
    ASSERT_EQ(1u, windows.size());
    EXPECT_EQ(std::string(255, 'k'), windows[0]->ClassName);
    EXPECT_EQ("Growing", windows[0]->Title);
}

// Two emoji make 4 units, which sets the room for the title. The replacement needs 5, so what is
// read is the letter, one whole pair and half of the next, 1 + 2 + 1 units. An unpaired half has
// no UTF-8 form and becomes U+FFFD.
TEST_F(WindowEnumeratorTest, ATitleOfSurrogatePairsIsCutByUtf16Units) {
    const HWND hwnd = desktop.AddAppWindow("\U0001F600\U0001F601", "Cls", "C:\\a.exe");
    desktop.Desktop().SetCallHook([hwnd](std::string_view operation, HWND target) {
        if (operation == "GetWindowText" && target == hwnd) {
            SimDesktop::Instance().UpdateWindow(hwnd, [](SimWindow& w) { w.Title = "a\U0001F600\U0001F601"; });
        }
    });
    const auto windows = enumerator.Enumerate(nullptr);
    ASSERT_EQ(1u, windows.size());
    // Four units were asked for; the last pair is split and its high half stands alone.
    EXPECT_EQ("a\U0001F600\uFFFD", windows[0]->Title);
}

TEST_F(WindowEnumeratorTest, AWindowThatClosesWhileReadDoesNotStopTheEnumeration) {
    const HWND closing = desktop.AddAppWindow("Closing", "Cls", "C:\\closing.exe");
    desktop.AddAppWindow("Staying", "Cls", "C:\\staying.exe");
    desktop.Desktop().SetCallHook([closing](std::string_view operation, HWND target) {
        // Closes the window at the moment its class name is asked for, so this read and those
        // after it find no window.
        if (operation == "GetClassName" && target == closing) SimDesktop::Instance().RemoveWindow(closing);
    });
    const auto windows = enumerator.Enumerate(nullptr);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ("Staying", windows.back()->Title);
    // Two outcomes are accepted: the closed window is left out, or it is listed first with these
    // members empty. The window that stays open comes last in both.
    if (windows.size() == 2) {
        EXPECT_EQ("", windows[0]->ClassName);
        EXPECT_EQ("", windows[0]->Title);
        EXPECT_EQ(RectModel(), windows[0]->NormalRect);
    }
    // Losing the window halfway must not leave its process handle open.
    EXPECT_EQ(0u, desktop.Desktop().OpenProcessHandles());
}

// The hook throws from inside a native call while the first window is being read. The exception
// has to be caught for that window alone, since letting it out of the enumeration would also lose
// Fine, which comes after it.
TEST_F(WindowEnumeratorTest, AFailureWhileOneWindowIsReadLeavesOnlyThatWindowOut) {
    const HWND failing = desktop.AddAppWindow("Failing", "Cls", "C:\\f.exe");
    desktop.AddAppWindow("Fine", "Cls", "C:\\g.exe");
    desktop.Desktop().SetCallHook([failing](std::string_view operation, HWND target) {
        if (operation == "GetWindowPlacement" && target == failing) throw std::runtime_error("read failed");
    });
    EXPECT_EQ(std::vector<std::string>{"Fine"}, Titles(enumerator.Enumerate(nullptr)));
}

}  // namespace
}  // namespace quorvane
