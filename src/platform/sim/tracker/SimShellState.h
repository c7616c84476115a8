#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/tracker/SimShell.h"

namespace quorvane {

// What the simulated shell holds; read and changed only under the shell's lock.
struct SimShell::State {
    std::vector<std::string> Calls;
    std::vector<SimWindowClass> Classes;
    std::vector<SimTrayWindow> Windows;
    std::deque<SimMessage> Queue;
    std::vector<SimMessage> Posts;
    std::vector<SimMessage> Defaults;
    bool QuitPending = false;
    std::optional<std::int32_t> QuitCode;
    bool FailWindowCreation = false;
    bool FailNextGetMessage = false;
    bool GetMessageTimedOut = false;
    bool RefuseIcons = false;
    bool FailGetCursorPos = false;
    std::deque<std::function<void()>> Steps;
    std::vector<SimIconCall> IconCalls;
    std::vector<NOTIFYICONDATA> Icons;
    std::set<std::pair<std::uint32_t, std::uint32_t>> HeldElsewhere;
    std::vector<SimHotkeyCall> HotkeyCalls;
    std::vector<SimHotkey> Hotkeys;
    std::map<std::string, TrayHicon> IconFiles;
    std::vector<SimLoadIconCall> LoadIconCalls;
    std::vector<SimLoadImageCall> LoadImageCalls;
    std::vector<SimMessageFilter> GetMessageFilters;
    std::vector<TrayHicon> LoadedIcons;
    POINT Cursor{};
    std::uint32_t ChosenCommand = 0;
    std::function<std::uint32_t(const SimMenu&)> Chooser;
    std::vector<SimMenu> Menus;
    TrayHwnd Foreground = 0;
    std::uintptr_t NextHandle = 0x10010;

    // Fills the MSG that GetMessage or PeekMessage returns.
    void Deliver(const SimMessage& queued, MSG* message) const;
    void DeliverQuit(MSG* message) const;
    std::uintptr_t NewHandle();
    // Something for GetMessage: a posted message, a quit or a script step.
    bool HasWork() const { return !Queue.empty() || QuitPending || !Steps.empty(); }
    SimTrayWindow* FindLiveWindow(TrayHwnd hwnd);
    SimMenu* FindMenu(TrayHmenu menu);
    WndProc ProcedureOf(TrayHwnd hwnd);  // empty for no live window
    TrayHwnd LastWindow() const;
};

}  // namespace quorvane
