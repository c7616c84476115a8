/*
 * Runs the tray from start to end against the simulated shell and checks its window, its icon, its
 * tooltip and its cleanup. A normal run goes through RunThrough, which destroys the window to end
 * the loop; other tests make window creation or GetMessage fail, and then Run returns by itself.
 * The shell's records outlive the window and the tray, so most expectations are read afterwards.
 * Where cleanup by the destructor is the point, the tray lives in an inner scope that closes
 * before the checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TrayFixture.h"
#include "core/platform/FileSystem.h"
#include "core/text/PathText.h"
#include "core/text/Text.h"
#include "platform/sim/core/SimFileSystem.h"

namespace quorvane::testing {
namespace {

class TrayRunTest : public TrayTest {};

// "quorvane.ico" beside the test program: a file that is no icon unless the shell is told
// it loads.
std::string IconFileBesideTheExecutable() {
    const std::string path =
        FileSystem::Join(PathText::FolderPart(FileSystem::ExecutablePath().value()), "quorvane.ico");
    // Other test processes may look at the same folder at once: the file is made, never removed.
    if (!FileSystem::FileExists(path)) FileSystem::WriteAllBytes(path, "not an icon");
    return path;
}

// Keeps order and repeats, so the result can serve both to compare a sequence and to count the
// calls of one name.
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::set<std::string>& names) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        if (names.contains(call)) kept.push_back(call);
    }
    return kept;
}

TEST_F(TrayRunTest, MakesTheHiddenWindowThenTheIconThenTheHotkeysThenLoops) {
    TrayCallbacks callbacks;
    callbacks.Hotkeys = [] { return TrayManager::HotkeyMap{{1, {0x0003, 0x31}}}; };
    TrayManager tray = callbacks.MakeTray("Quorvane");

    // With no steps of its own, the run consists of the start and the destruction of the window.
    RunThrough(tray, {});

    const std::vector<SimWindowClass> classes = Shell().WindowClasses();
    ASSERT_EQ(1u, classes.size());
    const WNDCLASSEX& record = classes[0].Record;
    // The size of WNDCLASSEX on 64-bit Windows; RegisterClassEx needs the size filled in.
    EXPECT_EQ(80u, record.cbSize);
    EXPECT_EQ(0u, record.style);
    EXPECT_NE(nullptr, record.lpfnWndProc);
    EXPECT_EQ(0, record.cbClsExtra);
    EXPECT_EQ(0, record.cbWndExtra);
    EXPECT_EQ(SimShell::ModuleHandle, record.hInstance);
    // Four handles in one sum: the hidden window needs no icons, cursor or background.
    EXPECT_EQ(0u, record.hIcon + record.hCursor + record.hbrBackground + record.hIconSm);
    EXPECT_EQ(nullptr, record.lpszMenuName);
    EXPECT_EQ("QuorvaneTrayWnd", classes[0].ClassName);

    const SimTrayWindow window = Shell().Window().value();
    EXPECT_EQ(window.Hwnd, tray.Hwnd());
    EXPECT_EQ(0u, window.ExStyle);
    EXPECT_EQ("QuorvaneTrayWnd", window.ClassName);
    EXPECT_EQ("Quorvane", window.WindowName);
    EXPECT_EQ(0u, window.Style);
    EXPECT_EQ((std::vector<std::int32_t>{0, 0, 0, 0}),
              (std::vector<std::int32_t>{window.X, window.Y, window.Width, window.Height}));
    EXPECT_EQ(0u, window.Parent);  // a top-level window, not a message-only one
    EXPECT_EQ(0u, window.Menu);
    EXPECT_EQ(SimShell::ModuleHandle, window.Instance);
    EXPECT_EQ(0u, window.Param);

    const std::vector<std::string> order = Only(
        Shell().Calls(), {"RegisterClassEx", "CreateWindowEx", "Shell_NotifyIcon", "RegisterHotKey", "GetMessage"});
    // GetMessage repeats for as long as the loop runs, so only the first five names are compared.
    // This check also keeps begin() + 5 within the list.
    ASSERT_LE(5u, order.size());
    EXPECT_EQ((std::vector<std::string>{"RegisterClassEx", "CreateWindowEx", "Shell_NotifyIcon", "RegisterHotKey",
                                        "GetMessage"}),
              std::vector<std::string>(order.begin(), order.begin() + 5));
    // The loop takes every message of the thread: no window, no range.
    const std::vector<SimMessageFilter> filters = Shell().GetMessageFilters();
    // Without a single filter the loop below would pass without having checked anything.
    ASSERT_FALSE(filters.empty());
    for (const SimMessageFilter& filter : filters) {
        EXPECT_EQ(0u, filter.Hwnd);
        EXPECT_EQ(0u, filter.Min);
        EXPECT_EQ(0u, filter.Max);
    }
}

TEST_F(TrayRunTest, TheIconIsAddedWithItsRecordAndRemovedWithTheSameOneAtTheEnd) {
    TrayCallbacks callbacks;
    TrayManager tray = callbacks.MakeTray("Quorvane");
    // Counted inside a step, since the icon is gone once the loop has ended.
    std::size_t iconsWhileRunning = 0;

    RunThrough(tray, {[&] { iconsWhileRunning = Shell().Icons().size(); }});

    EXPECT_EQ(1u, iconsWhileRunning);
    const std::vector<SimIconCall> calls = Shell().IconCalls();
    ASSERT_EQ(2u, calls.size());
    const NOTIFYICONDATA& added = calls[0].Data;
    // NIM_ADD; the second call further down, with 2, is NIM_DELETE.
    EXPECT_EQ(0u, calls[0].Message);
    // 40 bytes up to szTip, padding included, plus 128 UTF-16 units of 2 bytes: 40 + 256 = 296.
    EXPECT_EQ(296u, added.cbSize);
    // The padding has to be zero too, because the two records are compared byte by byte below.
    EXPECT_EQ(0u, added.gap0);
    EXPECT_EQ(0u, added.gap1);
    EXPECT_EQ(tray.Hwnd(), added.hWnd);
    EXPECT_EQ(1u, added.uID);
    // NIF_MESSAGE (1), NIF_ICON (2) and NIF_TIP (4) together, which mark the callback message, the
    // icon and the tooltip as filled in.
    EXPECT_EQ(7u, added.uFlags);
    // WM_APP (0x8000) plus 1, the message under which the icon's mouse events reach the window.
    EXPECT_EQ(0x8001u, added.uCallbackMessage);
    EXPECT_EQ(SimShell::ApplicationIcon, added.hIcon);
    EXPECT_EQ(u"Quorvane", std::u16string(added.szTip));
    EXPECT_EQ(2u, calls[1].Message);
    EXPECT_EQ(0, std::memcmp(&added, &calls[1].Data, sizeof added));
    EXPECT_EQ(0u, Shell().Icons().size());
    EXPECT_EQ(std::optional<std::int32_t>(0), Shell().QuitCode());
}

TEST_F(TrayRunTest, WhenTheShellRefusesTheIconTheTrayRunsWithoutIt) {
    TrayCallbacks callbacks;
    callbacks.Hotkeys = [] { return TrayManager::HotkeyMap{{1, {0x0003, 0x31}}}; };
    TrayManager tray = callbacks.MakeTray();
    // In force before Run, so the very first add is refused.
    Shell().RefuseIcons();

    // Two kinds of message, each after the refused add, show that the window and its hotkeys work
    // without an icon.
    RunThrough(tray, {[] { Shell().Post(Wm::DisplayChange); }, [] { Shell().Post(Wm::Hotkey, 1); }});

    const std::vector<SimIconCall> calls = Shell().IconCalls();
    ASSERT_EQ(2u, calls.size());  // one refused add, never retried, and the removal at the end
    EXPECT_EQ(0u, calls[0].Message);
    EXPECT_EQ(0, calls[0].Result);
    EXPECT_EQ(2u, calls[1].Message);
    EXPECT_EQ(std::vector<std::int32_t>{1}, tray.RegisteredHotkeyIds());
    EXPECT_EQ((std::vector<std::string>{"display change", "hotkey 1"}), callbacks.Events);
    // The refusal is passed over in silence; it is no error in the log.
    EXPECT_EQ(std::vector<std::string>{}, LogLines());
}

// The window carries everything else, so its failure must stop the start before the icon, the
// hotkey map and the loop.
TEST_F(TrayRunTest, WhenTheWindowCannotBeMadeRunLogsOnceAndReturnsWithNothingElse) {
    TrayCallbacks callbacks;
    bool mapAsked = false;
    callbacks.Hotkeys = [&] {
        mapAsked = true;
        return TrayManager::HotkeyMap{{1, {0x0003, 0x31}}};
    };
    TrayManager tray = callbacks.MakeTray();
    Shell().FailWindowCreation();

    tray.Run();
    // There is no handle to post to after the failed start, so the request must have no effect,
    // just as before Run.
    tray.RequestHotkeyRefresh();

    EXPECT_EQ(std::vector<std::string>{"[ERROR] Creazione finestra tray fallita."}, LogLines());
    EXPECT_EQ(0u, tray.Hwnd());
    EXPECT_EQ(0u, Shell().IconCalls().size());
    EXPECT_EQ(0u, Shell().HotkeyCalls().size());
    EXPECT_FALSE(mapAsked);
    EXPECT_EQ(0u, Only(Shell().Calls(), {"GetMessage"}).size());
    EXPECT_EQ(0u, Shell().Posted().size());
}

// GetMessage reports an error with -1. A loop that only tested for a nonzero result would take
// that for a message and carry on.
TEST_F(TrayRunTest, AFailingGetMessageEndsTheLoop) {
    TrayCallbacks callbacks;
    TrayManager tray = callbacks.MakeTray();
    Shell().FailNextGetMessage();

    tray.Run();

    // Exactly one call: the loop did not try again after the error.
    EXPECT_EQ(1u, Only(Shell().Calls(), {"GetMessage"}).size());
    EXPECT_FALSE(Shell().GetMessageTimedOut());
}

TEST_F(TrayRunTest, ALoopEndedByAFailingGetMessageLeavesNoWindowIconOrHotkeyOnceTheTrayGoes) {
    TrayCallbacks callbacks;
    callbacks.Hotkeys = [] { return TrayManager::HotkeyMap{{1, {0x0003, 0x31}}}; };
    std::size_t iconsAfterRun = 0;
    {
        // The tray lives in this inner scope, so its destructor has run by the time the shell is
        // examined.
        TrayManager tray = callbacks.MakeTray();
        Shell().FailNextGetMessage();
        tray.Run();
        // Still 1 after Run: the window was not destroyed on this path, so nothing has removed the
        // icon yet and the work falls to the destructor.
        iconsAfterRun = Shell().Icons().size();
    }

    EXPECT_EQ(1u, iconsAfterRun);
    EXPECT_EQ(0u, Shell().Icons().size());
    const std::vector<SimIconCall> calls = Shell().IconCalls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(0, std::memcmp(&calls[0].Data, &calls[1].Data, sizeof calls[0].Data));
    // The shell keeps the record of a destroyed window, which is why Window still has a value.
    EXPECT_TRUE(Shell().Window().value().Destroyed);
    EXPECT_EQ(0u, Shell().Hotkeys().size());
}

// An icon loaded from a file belongs to the tray and must be destroyed once. The one LoadIcon
// returns is shared by the system and must not be destroyed.
TEST_F(TrayRunTest, EveryIconLoadedIsDestroyedWhenTheTrayGoesAndTheSharedOneNever) {
    const std::string path = IconFileBesideTheExecutable();

    struct Row {
        const char* name;
        bool loadable;
        bool failingLoop;
        std::size_t destroyCalls;
    };
    // Both icon sources are crossed with both ways out of the loop. Exactly one DestroyIcon is
    // expected for a loaded icon, so neither path may forget it or do it twice.
    const std::vector<Row> rows = {
        {"icon file, exit through the window", true, false, 1},
        {"icon file, loop ended by a failing GetMessage", true, true, 1},
        {"the application icon", false, false, 0},
        {"the application icon, failing GetMessage", false, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartCase();
        // Without this the file exists but does not load as an icon, and the tray falls back to
        // the application icon.
        if (row.loadable) Shell().AddIconFile(path);
        std::size_t loadedWhileRunning = 0;
        {
            TrayCallbacks callbacks;
            TrayManager tray = callbacks.MakeTray();
            if (row.failingLoop) {
                // A failing loop runs no steps, so the count is taken after Run, while the tray is
                // still alive.
                Shell().FailNextGetMessage();
                tray.Run();
                loadedWhileRunning = Shell().LoadedIcons().size();
            } else {
                RunThrough(tray, {[&] { loadedWhileRunning = Shell().LoadedIcons().size(); }});
            }
        }
        EXPECT_EQ(row.loadable ? 1u : 0u, loadedWhileRunning);
        EXPECT_EQ(std::vector<TrayHicon>{}, Shell().LoadedIcons());
        EXPECT_EQ(row.destroyCalls, Only(Shell().Calls(), {"DestroyIcon"}).size());
    }
}

// szTip has 128 units, and the last one is needed for the terminator.
TEST_F(TrayRunTest, TheTooltipKeepsAtMost127Utf16Units) {
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
    struct Row {
        const char* name;
        std::string tooltip;
        std::string kept;
    };
    // For a pair across the limit, 126 + 2 = 128 units are one too many. Cutting at 127 would
    // leave half a surrogate pair, so the whole pair goes and 126 remain. The accented letter
    // takes two bytes in UTF-8 but one unit, so 126 of the 127 letters after it fit.
    const std::vector<Row> rows = {
        {"127 units stay whole", std::string(127, 'a'), std::string(127, 'a')},
        {"128 units keep 127", std::string(128, 'a'), std::string(127, 'a')},
        {"a pair ending at unit 127 stays", std::string(125, 'a') + smile, std::string(125, 'a') + smile},
        {"a pair across the limit goes whole", std::string(126, 'a') + smile, std::string(126, 'a')},
        {"two-byte characters count once", std::string("\xC3\xA9") + std::string(127, 'b'),
         std::string("\xC3\xA9") + std::string(126, 'b')},
        {"short", "Quorvane", "Quorvane"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartCase();
        TrayCallbacks callbacks;
        TrayManager tray = callbacks.MakeTray(row.tooltip);
        // The text is already cut when the tray is made, before there is a window or an icon.
        EXPECT_EQ(row.kept, tray.Tooltip());

        RunThrough(tray, {});

        const NOTIFYICONDATA added = Shell().IconCalls().at(0).Data;
        const std::u16string expected = Text::ToUtf16(row.kept);
        // Built with an explicit length, so that the terminator is checked on its own in the next
        // line.
        EXPECT_EQ(expected, std::u16string(added.szTip, expected.size()));
        EXPECT_EQ(u'\0', added.szTip[expected.size()]);
        EXPECT_EQ(u'\0', added.szTip[127]);
    }
}

TEST_F(TrayRunTest, TheIconComesFromTheFileBesideTheExecutableElseTheApplicationIcon) {
    const std::string path = IconFileBesideTheExecutable();

    struct Row {
        const char* name;
        bool missing;
        bool loadable;
        std::size_t loadImageCalls;
    };
    const std::vector<Row> rows = {
        {"no file", true, false, 0},
        {"a file that is no icon", false, false, 1},
        {"an icon file", false, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartCase();
        // Simulates the missing file without touching the real one, which other test processes may
        // be using. It is declared outside the condition so that the failure stays in force until
        // the end of the row.
        std::optional<SimFileSystem::Failure> missing;
        if (row.missing) missing.emplace(SimFileOperation::FileExists, "quorvane.ico");
        const TrayHicon loaded = row.loadable ? Shell().AddIconFile(path) : 0;
        TrayCallbacks callbacks;
        TrayManager tray = callbacks.MakeTray();

        RunThrough(tray, {});

        // A file that exists but does not load ends with the same icon as no file at all.
        EXPECT_EQ(row.loadable ? loaded : SimShell::ApplicationIcon, Shell().IconCalls().at(0).Data.hIcon);
        const std::vector<SimLoadIconCall> fallbacks = Shell().LoadIconCalls();
        // The fallback is asked for only when needed, and then once. The check also protects the
        // index below.
        ASSERT_EQ(row.loadable ? 0u : 1u, fallbacks.size());
        if (!fallbacks.empty()) {
            EXPECT_EQ(0u, fallbacks[0].Instance);
            EXPECT_EQ(32512u, fallbacks[0].ResourceId);  // IDI_APPLICATION
        }
        const std::vector<SimLoadImageCall> loads = Shell().LoadImageCalls();
        // Without a file LoadImage is not even tried.
        ASSERT_EQ(row.loadImageCalls, loads.size());
        if (!loads.empty()) {
            EXPECT_EQ(0u, loads[0].Instance);
            EXPECT_EQ(path, loads[0].Name);
            // IMAGE_ICON.
            EXPECT_EQ(1u, loads[0].Type);
            EXPECT_EQ(0, loads[0].Width);
            EXPECT_EQ(0, loads[0].Height);
            // LR_LOADFROMFILE (0x10) with LR_DEFAULTSIZE (0x40). The latter makes the zero width
            // and height above mean the system's icon size rather than the size stored in the
            // file.
            EXPECT_EQ(0x50u, loads[0].Flags);
        }
        // Falling back is normal behaviour and leaves no trace in the log.
        EXPECT_EQ(std::vector<std::string>{}, LogLines());
    }
}

}  // namespace
}  // namespace quorvane::testing
