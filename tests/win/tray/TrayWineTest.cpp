// The core's headers first: windows.h macros would rewrite their Windows-named declarations.
#include "core/platform/FileSystem.h"
#include "core/text/PathText.h"
#include "tracker/NativeTray.h"
#include "tracker/TrayManager.h"
#include "tracker/TrayMenuItem.h"

#include <windows.h>

// The tray's operations carry the names that windows.h maps to wide variants.
#undef GetModuleHandle
#undef LoadImage

#include "support/win/TrayWindows.h"
#include "support/win/WinTempDataRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Outside the core's namespace, whose handle types would hide the Windows ones.
namespace {

using quorvane::NativeTray;
using quorvane::TrayHwnd;
using quorvane::TrayManager;
using quorvane::TrayMenuItem;
using namespace quorvane::wintest;

using namespace std::chrono_literals;

// How long the tray may take to answer.
constexpr std::chrono::milliseconds Patience = 5000ms;

// What the tray's callbacks did, written on the tray's thread.
class Recorder {
public:
    std::function<void()> Records(std::string name) {
        return [this, name] { Add(name); };
    }
    void Add(const std::string& name) {
        std::lock_guard guard(lock_);
        events_.push_back(name);
    }
    std::vector<std::string> All() {
        std::lock_guard guard(lock_);
        return events_;
    }
    bool WaitForCount(std::size_t count) {
        return WaitFor([&] { return All().size() >= count; }, Patience);
    }

private:
    std::mutex lock_;
    std::vector<std::string> events_;
};

// A tray whose window is made and pumped on a thread of its own, as the main thread does
// in the program.
class RunningTray {
public:
    explicit RunningTray(TrayManager& tray)
        : thread_([&tray, this] {
              tray.Run();
              ended_ = true;
          }) {}
    ~RunningTray() {
        if (!thread_.joinable()) return;
        if (const HWND window = FindTrayWindow()) ::PostMessageW(window, WM_CLOSE, 0, 0);
        thread_.join();
    }
    RunningTray(const RunningTray&) = delete;
    RunningTray& operator=(const RunningTray&) = delete;

    // The icon's removal takes about 2 s under Wine.
    bool WaitForEnd() {
        if (!WaitFor([this] { return ended_.load(); }, 15000ms)) return false;
        thread_.join();
        return true;
    }

private:
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

class TrayWineTest : public WinTempDataRoot {
protected:
    void SetUp() override {
        WinTempDataRoot::SetUp();
        StartLog();
    }
    // Windows keeps a class's first window procedure, which would still lead to this
    // test's tray: the next test's tray registers the class anew.
    void TearDown() override {
        ::UnregisterClassW(TrayClassName, ::GetModuleHandleW(nullptr));
        WinTempDataRoot::TearDown();
    }

    static std::vector<std::string> LogLines() { return LogLevelLines(LogText()); }

    // The window can be found a moment before the tray publishes its handle.
    static HWND WaitForTrayWindow(const TrayManager& tray) {
        WaitFor([&] { return FindTrayWindow() != nullptr && tray.Hwnd() != 0; }, Patience);
        return FindTrayWindow();
    }
};

// The contract test shows that a file which is no icon loads nothing; this one needs the
// build's real icon.
TEST_F(TrayWineTest, TheIconFileBesideTheProgramsLoadsAndIsDestroyed) {
    const std::string folder(quorvane::PathText::FolderPart(quorvane::FileSystem::ExecutablePath().value()));
    const std::string icon = quorvane::FileSystem::Join(folder, "quorvane.ico");
    ASSERT_TRUE(quorvane::FileSystem::FileExists(icon)) << "the build places the icon beside the programs";

    const std::uintptr_t loaded = NativeTray::LoadImage(0, icon, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    EXPECT_NE(0u, loaded);
    if (loaded != 0) {
        EXPECT_NE(0, NativeTray::DestroyIcon(loaded));
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr)), NativeTray::GetModuleHandle(nullptr));
}

TEST_F(TrayWineTest, TheHiddenWindowAndTheIconAppearAndWmCloseEndsTheLoop) {
    TrayManager tray(
        "Quorvane", [] { return std::vector<TrayMenuItem>{}; }, nullptr, nullptr, nullptr, nullptr);
    RunningTray running(tray);

    const HWND window = WaitForTrayWindow(tray);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(reinterpret_cast<TrayHwnd>(window), tray.Hwnd());
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_EQ(nullptr, ::GetParent(window));
    wchar_t title[32] = {};
    ::GetWindowTextW(window, title, static_cast<int>(std::size(title)));
    EXPECT_EQ(std::wstring(L"Quorvane"), title);
    // Wine shows the notification icons in a window of its own, hidden again without icons.
    EXPECT_TRUE(WaitFor([] { return TrayIconShown(); }, Patience));

    ::PostMessageW(window, WM_CLOSE, 0, 0);

    EXPECT_TRUE(running.WaitForEnd());
    EXPECT_EQ(nullptr, FindTrayWindow());
    // Wine also drops the icons of a destroyed window by itself: this shows that the icon is
    // gone, not which of the two removed it.
    EXPECT_TRUE(WaitFor([] { return !TrayIconShown(); }, Patience));
    EXPECT_EQ(std::vector<std::string>{}, LogLines());
}

TEST_F(TrayWineTest, TheMenuRunsTheChosenItemAndItsExitItemEndsTheLoop) {
    Recorder recorder;
    TrayManager* self = nullptr;
    TrayManager tray(
        "Quorvane",
        [&] {
            recorder.Add("menu built");
            return std::vector<TrayMenuItem>{
                TrayMenuItem::Item("A", recorder.Records("A")),
                TrayMenuItem::Separator(),
                TrayMenuItem::Item("B", recorder.Records("B")),
                TrayMenuItem::Item("Esci", [&] { NativeTray::DestroyWindow(self->Hwnd()); }),
            };
        },
        nullptr, nullptr, nullptr, nullptr);
    self = &tray;
    RunningTray running(tray);
    const HWND window = WaitForTrayWindow(tray);
    ASSERT_NE(nullptr, window);

    ASSERT_TRUE(ChooseFromTrayMenu(window, VK_DOWN, 2));
    ASSERT_TRUE(recorder.WaitForCount(2));
    EXPECT_EQ((std::vector<std::string>{"menu built", "B"}), recorder.All());

    ASSERT_TRUE(ChooseFromTrayMenu(window, VK_DOWN, 3));
    EXPECT_TRUE(running.WaitForEnd());
    EXPECT_EQ(nullptr, FindTrayWindow());
    EXPECT_EQ((std::vector<std::string>{"menu built", "B", "menu built"}), recorder.All());
}

// The labels are the workspaces' names, often outside ASCII: Windows must show them as
// given, greyed where disabled, with the command ids the tray counts.
TEST_F(TrayWineTest, TheMenuShowsItsLabelsInUtf16WithTheirStatesAndIds) {
    Recorder recorder;
    TrayManager tray(
        "Quorvane",
        [&] {
            return std::vector<TrayMenuItem>{
                TrayMenuItem::Item("Ripristina: Città ✓", recorder.Records("A")),
                TrayMenuItem::Separator(),
                TrayMenuItem::Item("Zoë \xF0\x9F\x98\x80", recorder.Records("B"), false),
            };
        },
        nullptr, nullptr, nullptr, nullptr);
    RunningTray running(tray);
    const HWND window = WaitForTrayWindow(tray);
    ASSERT_NE(nullptr, window);

    ::PostMessageW(window, TrayIconMessage, 1, WM_RBUTTONUP);
    ASSERT_TRUE(WaitFor([] { return FindVisibleMenu() != nullptr; }, Patience));
    const HWND popup = FindVisibleMenu();
    // Within the process that owns it, the popup window gives its menu.
    const HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    ASSERT_NE(nullptr, menu);
    struct Shown {
        UINT State;
        UINT Id;
        std::wstring Text;
    };
    std::vector<Shown> shown;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, static_cast<int>(std::size(text)), MF_BYPOSITION);
        UINT state =
            ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR);
        // A separator is reported greyed as well.
        if ((state & MF_SEPARATOR) != 0) state = MF_SEPARATOR;
        shown.push_back({state, ::GetMenuItemID(menu, i), text});
    }
    PressMenuKey(popup, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([] { return FindVisibleMenu() == nullptr; }, Patience));
    // Each opening makes its menu anew and leaves no handle behind.
    EXPECT_TRUE(WaitFor([&] { return !::IsMenu(menu); }, Patience));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(running.WaitForEnd());

    struct Row {
        const char* name;
        Shown expected;
    };
    const std::vector<Row> rows = {
        {"accented label", {0, 1, L"Ripristina: Citt\u00E0 \u2713"}},
        {"separator", {MF_SEPARATOR, 0, L""}},
        {"disabled label with a surrogate pair", {MF_GRAYED | MF_DISABLED, 2, L"Zo\u00EB \U0001F600"}},
    };
    ASSERT_EQ(rows.size(), shown.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].expected.State, shown[i].State);
        EXPECT_EQ(rows[i].expected.Id, shown[i].Id);
        EXPECT_EQ(rows[i].expected.Text, shown[i].Text);
    }
    EXPECT_EQ(std::vector<std::string>{}, recorder.All());
}

TEST_F(TrayWineTest, PostedMessagesReachTheirCallbacks) {
    Recorder recorder;
    TrayManager tray(
        "Quorvane", [] { return std::vector<TrayMenuItem>{}; }, recorder.Records("display change"),
        recorder.Records("double click"), nullptr,
        [&](std::int32_t id) { recorder.Add("hotkey " + std::to_string(id)); });
    RunningTray running(tray);
    const HWND window = WaitForTrayWindow(tray);
    ASSERT_NE(nullptr, window);

    ::PostMessageW(window, WM_HOTKEY, 4, MAKELPARAM(MOD_CONTROL | MOD_ALT, '4'));
    ::PostMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    ::PostMessageW(window, TrayIconMessage, 1, WM_LBUTTONDBLCLK);
    ::PostMessageW(window, TrayIconMessage, 1, WM_LBUTTONUP);

    ASSERT_TRUE(recorder.WaitForCount(3));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(running.WaitForEnd());
    EXPECT_EQ((std::vector<std::string>{"hotkey 4", "display change", "double click"}), recorder.All());
}

TEST_F(TrayWineTest, AHeldCombinationIsLoggedAndTheOthersAreRegistered) {
    // Another registration holds Ctrl+Alt+7.
    ASSERT_TRUE(::RegisterHotKey(nullptr, 0x7777, MOD_CONTROL | MOD_ALT, '7'));
    std::atomic<int> passes{0};
    TrayManager tray(
        "Quorvane", [] { return std::vector<TrayMenuItem>{}; }, nullptr, nullptr,
        [&]() -> std::optional<TrayManager::HotkeyMap> {
            ++passes;
            return TrayManager::HotkeyMap{{7, {MOD_CONTROL | MOD_ALT, '7'}}, {8, {MOD_CONTROL | MOD_ALT, '8'}}};
        },
        nullptr);
    std::optional<DWORD> probeError;
    {
        RunningTray running(tray);
        const HWND window = WaitForTrayWindow(tray);
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(WaitFor([&] { return passes == 1; }, Patience));
        // Answered only once the loop runs, that is after the first pass has registered.
        ::SendMessageW(window, WM_NULL, 0, 0);

        // The tray holds Ctrl+Alt+8 now: a probe cannot take it.
        if (::RegisterHotKey(nullptr, 0x7778, MOD_CONTROL | MOD_ALT, '8')) {
            ::UnregisterHotKey(nullptr, 0x7778);
        } else {
            probeError = ::GetLastError();
        }
        tray.RequestHotkeyRefresh();
        EXPECT_TRUE(WaitFor([&] { return passes == 2; }, Patience));
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(running.WaitForEnd());
    }
    ::UnregisterHotKey(nullptr, 0x7777);

    EXPECT_EQ(std::optional<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED), probeError);
    EXPECT_EQ(std::vector<std::int32_t>{8}, tray.RegisteredHotkeyIds());
    const std::string warning = "[WARN] Hotkey id 7 non registrabile (forse già in uso da un'altra app).";
    EXPECT_EQ((std::vector<std::string>{warning, warning}), LogLines());
}

// A burst of file changes posts a request for each; the tray must not run a pass for each.
TEST_F(TrayWineTest, ABurstOfRefreshRequestsIsServedByAFewPasses) {
    constexpr int Requests = 1000;
    Recorder recorder;
    std::atomic<int> passes{0};
    std::atomic<bool> burstPosted{false};
    std::atomic<UINT> key{'8'};
    TrayManager tray(
        "Quorvane", [] { return std::vector<TrayMenuItem>{}; }, recorder.Records("display change"), nullptr,
        [&]() -> std::optional<TrayManager::HotkeyMap> {
            // The first pass of the burst lasts until every request is posted, as a pass that
            // reads many files does.
            if (++passes == 2) WaitFor([&] { return burstPosted.load(); }, Patience);
            const UINT digit = key.load();
            return TrayManager::HotkeyMap{{static_cast<std::int32_t>(digit - '0'), {MOD_CONTROL | MOD_ALT, digit}}};
        },
        nullptr);
    RunningTray running(tray);
    const HWND window = WaitForTrayWindow(tray);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitFor([&] { return passes == 1; }, Patience));

    key = '9';
    for (int i = 0; i < Requests; ++i) tray.RequestHotkeyRefresh();
    burstPosted = true;
    ::PostMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    // Behind every request in the queue.
    ASSERT_TRUE(recorder.WaitForCount(1));
    const int burstPasses = passes - 1;
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(running.WaitForEnd());

    EXPECT_LE(burstPasses, 2);
    EXPECT_GE(burstPasses, 1);
    EXPECT_EQ(std::vector<std::int32_t>{9}, tray.RegisteredHotkeyIds());
    EXPECT_EQ(std::vector<std::string>{}, LogLines());
}

}  // namespace
