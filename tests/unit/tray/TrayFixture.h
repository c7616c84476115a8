#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/tracker/SimShell.h"
#include "support/TempDataRoot.h"
#include "tracker/NativeTray.h"
#include "tracker/TrayManager.h"
#include "tracker/WindowsValues.h"

namespace quorvane::testing {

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
        return [event] { Shell().Post(TrayManager::WM_APP_TRAYICON, 1, event); };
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
