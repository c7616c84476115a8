#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/tracker/SimShell.h"
#include "support/TempDataRoot.h"
#include "tracker/NativeTray.h"
#include "tracker/TrayManager.h"

namespace quorvane::testing {

inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_HOTKEY = 0x0312;
inline constexpr std::uint32_t WM_USER = 0x0400;
inline constexpr std::uint32_t WM_TRAYICON = 0x8001;
inline constexpr std::uint32_t WM_REFRESH_HOTKEYS = 0x8002;

// The five callbacks of a tray; each records its calls in Events.
struct TrayCallbacks {
    std::vector<std::string> Events;
    std::function<std::vector<TrayMenuItem>()> Menu = [] { return std::vector<TrayMenuItem>{}; };
    TrayManager::Action DisplayChange = [this] { Events.push_back("display change"); };
    TrayManager::Action DoubleClick = [this] { Events.push_back("double click"); };
    TrayManager::HotkeyMapProvider Hotkeys;
    TrayManager::HotkeyAction Hotkey = [this](std::int32_t id) { Events.push_back("hotkey " + std::to_string(id)); };

    // The callbacks are read when the tray is made.
    TrayManager MakeTray(const std::string& tooltip = "Quorvane") {
        return TrayManager(
            tooltip, [this] { return Menu(); }, DisplayChange, DoubleClick, Hotkeys, Hotkey);
    }
    // An action that records its name.
    TrayManager::Action Records(std::string name) {
        return [this, name] { Events.push_back(name); };
    }
};

// Each test owns the simulated shell and a fresh log in a data root of its own.
class TrayTest : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        StartLog();
    }

    static SimShell& Shell() { return SimShell::Instance(); }

    // Runs the tray on this thread. The steps run one by one whenever its queue is empty;
    // afterwards the window is destroyed as the exit item does it, which ends the loop.
    static void RunThrough(TrayManager& tray, std::vector<std::function<void()>> steps) {
        steps.push_back([&tray] { NativeTray::DestroyWindow(tray.Hwnd()); });
        Shell().Script(std::move(steps));
        tray.Run();
        EXPECT_FALSE(Shell().GetMessageTimedOut()) << "the loop did not end";
    }

    static std::function<void()> PostIconEvent(std::uint32_t event) {
        return [event] { Shell().Post(WM_TRAYICON, 1, event); };
    }

    // Starts the next case of a table with an empty shell and log.
    static void StartCase() {
        Shell().Reset();
        RemoveRoot();
        StartLog();
    }

private:
    SimShellScope shell_;
};

}  // namespace quorvane::testing
