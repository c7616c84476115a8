#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tracker/NativeTray.h"

namespace quorvane {

struct SimWindowClass {
    WNDCLASSEX Record;      // as given; its pointers are not followed later
    std::string ClassName;  // read from Record.lpszClassName at registration
    WndProc Procedure;      // copied from *Record.lpfnWndProc at registration
    std::uint16_t Atom = 0;
};

struct SimTrayWindow {
    TrayHwnd Hwnd = 0;
    std::uint32_t ExStyle = 0;
    std::string ClassName;
    std::string WindowName;
    std::uint32_t Style = 0;
    std::int32_t X = 0, Y = 0, Width = 0, Height = 0;
    TrayHwnd Parent = 0;
    TrayHmenu Menu = 0;
    TrayHinstance Instance = 0;
    std::uintptr_t Param = 0;
    bool Destroyed = false;
};

struct SimIconCall {
    std::uint32_t Message = 0;  // NIM_ADD 0, NIM_MODIFY 1, NIM_DELETE 2
    NOTIFYICONDATA Data;
    std::int32_t Result = 0;
};

struct SimHotkeyCall {
    bool Register = true;  // false: UnregisterHotKey
    TrayHwnd Hwnd = 0;
    std::int32_t Id = 0;
    std::uint32_t Modifiers = 0;   // as passed, MOD_NOREPEAT included
    std::uint32_t VirtualKey = 0;  // 0 for UnregisterHotKey
    std::int32_t Result = 0;
};

struct SimHotkey {
    TrayHwnd Hwnd = 0;
    std::int32_t Id = 0;
    std::uint32_t Modifiers = 0;  // as passed
    std::uint32_t VirtualKey = 0;
};

struct SimMenuItem {
    std::uint32_t Flags = 0;
    std::uintptr_t Id = 0;
    std::optional<std::string> Text;  // none when AppendMenu got no text
};

struct SimMenu {
    TrayHmenu Handle = 0;
    std::vector<SimMenuItem> Items;
    bool Shown = false;  // TrackPopupMenu was called with it
    std::uint32_t TrackFlags = 0;
    std::int32_t X = 0, Y = 0;
    TrayHwnd Owner = 0;
    std::int32_t Reserved = 0;
    bool GotRectangle = false;
    bool OwnerWasForeground = false;  // at the TrackPopupMenu call
    std::uint32_t Result = 0;         // what TrackPopupMenu returned
    bool Destroyed = false;
};

struct SimMessage {
    TrayHwnd Hwnd = 0;
    std::uint32_t Message = 0;
    TrayWparam WParam = 0;
    TrayLparam LParam = 0;
};

// Which queued messages a PeekMessage takes: of this window (0: any) and within the range
// (0 to 0: any message).
struct SimMessageFilter {
    TrayHwnd Hwnd = 0;
    std::uint32_t Min = 0, Max = 0;

    bool Takes(const SimMessage& message) const {
        const bool anyMessage = Min == 0 && Max == 0;
        return (Hwnd == 0 || message.Hwnd == Hwnd) &&
               (anyMessage || (message.Message >= Min && message.Message <= Max));
    }
};

struct SimLoadIconCall {
    TrayHinstance Instance = 0;
    std::uintptr_t ResourceId = 0;
};

struct SimLoadImageCall {
    TrayHinstance Instance = 0;
    std::string Name;
    std::uint32_t Type = 0;
    std::int32_t Width = 0, Height = 0;
    std::uint32_t Flags = 0;
};

// The simulated shell behind the substitute NativeTray: window classes, one message queue
// that GetMessage reads (it blocks until something is posted or a quit is pending),
// dispatch to the registered window procedure, the notification icons, hotkeys, popup
// menus and a test-chosen menu result. Records every call. Thread-safe; the window
// procedure is always called without the shell's lock held. Tests reset it through
// SimShellScope.
class SimShell {
public:
    static constexpr TrayHinstance ModuleHandle = 0x140000000;
    static constexpr TrayHicon ApplicationIcon = 0x10003;      // LoadIcon(0, IDI_APPLICATION)
    static constexpr TrayLresult DefWindowProcResult = 0xDEF;  // for every message but WM_CLOSE
    // A GetMessage that waits longer than this returns -1, so a test that forgets to end
    // the loop fails instead of hanging.
    static constexpr std::chrono::seconds GetMessageTimeout{10};

    static SimShell& Instance();
    void Reset();
    // Empties the call records (calls, icon, hotkey, LoadIcon, LoadImage and GetMessage
    // calls, posts, default procedure calls, menus) and keeps the state: classes, windows,
    // icons, hotkeys, queue.
    void ClearRecords();

    // Failures and conditions to inject.
    void FailWindowCreation();
    void FailNextGetMessage();  // the next GetMessage returns -1
    void RefuseIcons();         // NIM_ADD returns 0
    void FailGetCursorPos();
    // Another program holds this combination (modifiers without MOD_NOREPEAT).
    void HoldHotkeyElsewhere(std::uint32_t modifiers, std::uint32_t virtualKey);
    // A file that LoadImage loads as an icon; any other name gives 0. Returns its handle.
    TrayHicon AddIconFile(const std::string& path);
    void SetCursorPos(POINT point);
    // What TrackPopupMenu returns from now on: an item id (0: dismissed), or what the
    // chooser picks from the menu as shown. An id that is no enabled item of the menu gives
    // 0, as a user cannot choose it.
    void ChooseCommand(std::uint32_t id);
    void ChooseWith(std::function<std::uint32_t(const SimMenu&)> chooser);
    // Chooses the first item whose text is exactly this one; none such: dismissed.
    void ChooseItem(std::string text);
    // Steps that the loop's own thread runs, one each time GetMessage finds nothing to
    // return (a step may post, send, destroy or quit); once they are used up GetMessage
    // blocks until another thread posts. Appends to the steps not yet run.
    void Script(std::vector<std::function<void()>> steps);

    // Driving the tray window (the last one created).
    std::int32_t Post(std::uint32_t message, TrayWparam wParam = 0, TrayLparam lParam = 0);
    // Calls the window procedure on the calling thread and returns its result.
    TrayLresult Send(std::uint32_t message, TrayWparam wParam = 0, TrayLparam lParam = 0);
    // Waits until a window exists; 0 when none came in time.
    TrayHwnd WaitForWindow(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Adds a marker to Calls(), so tests can place their own callbacks among the calls.
    void Mark(const std::string& name);

    // Records.
    std::vector<std::string> Calls() const;  // every NativeTray call by name, and the marks
    std::vector<SimWindowClass> WindowClasses() const;
    std::optional<SimTrayWindow> Window() const;  // the last one created
    std::vector<SimIconCall> IconCalls() const;
    std::vector<NOTIFYICONDATA> Icons() const;  // shown now
    std::vector<SimHotkeyCall> HotkeyCalls() const;
    std::vector<SimHotkey> Hotkeys() const;  // held by the tray now
    std::vector<SimMenu> Menus() const;      // every popup menu created, in order
    std::vector<SimMessage> Posted() const;  // every PostMessage, also failed ones
    std::vector<SimMessage> DefWindowProcCalls() const;
    std::vector<SimLoadIconCall> LoadIconCalls() const;
    std::vector<SimLoadImageCall> LoadImageCalls() const;
    // The window and range of every GetMessage; the queue is read whole whatever they are.
    std::vector<SimMessageFilter> GetMessageFilters() const;
    // Icons that LoadImage made and DestroyIcon has not destroyed, one entry per load.
    std::vector<TrayHicon> LoadedIcons() const;
    TrayHwnd ForegroundWindow() const;
    std::optional<std::int32_t> QuitCode() const;  // the last PostQuitMessage
    bool GetMessageTimedOut() const;

private:
    friend class NativeTray;

    SimShell();

    // The substitute NativeTray's calls.
    std::uint16_t RegisterClass(const WNDCLASSEX& windowClass);
    TrayHwnd CreateWindow(SimTrayWindow window);
    TrayLresult DefaultProcedure(const SimMessage& message);
    std::int32_t DestroyWindow(TrayHwnd hwnd);
    std::int32_t GetMessage(MSG* message, const SimMessageFilter& filter);
    // Never waits and runs no script step.
    std::int32_t PeekMessage(MSG* message, const SimMessageFilter& filter, std::uint32_t removeFlags);
    TrayLresult DispatchMessage(const MSG& message);
    void PostQuitMessage(std::int32_t exitCode);
    std::int32_t PostMessage(const SimMessage& message);
    TrayHicon LoadIcon(TrayHinstance instance, std::uintptr_t resourceId);
    std::uintptr_t LoadImage(SimLoadImageCall call);
    std::int32_t DestroyIcon(TrayHicon icon);
    std::int32_t GetCursorPos(POINT* point);
    std::int32_t SetForegroundWindow(TrayHwnd hwnd);
    TrayHmenu CreatePopupMenu();
    std::int32_t AppendMenu(TrayHmenu menu, SimMenuItem item);
    std::uint32_t TrackPopupMenu(TrayHmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                 std::int32_t reserved, TrayHwnd hwnd, const RECT* rect);
    std::int32_t DestroyMenu(TrayHmenu menu);
    std::int32_t NotifyIcon(std::uint32_t message, const NOTIFYICONDATA& data);
    std::int32_t RegisterHotKey(TrayHwnd hwnd, std::int32_t id, std::uint32_t modifiers, std::uint32_t virtualKey);
    std::int32_t UnregisterHotKey(TrayHwnd hwnd, std::int32_t id);
    void Record(const std::string& call);

    struct State;

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    State* const state_;  // under mutex_; never freed, as the shell itself is not
};

// Resets the simulated shell on entry and on exit.
class SimShellScope {
public:
    SimShellScope() { SimShell::Instance().Reset(); }
    ~SimShellScope() { SimShell::Instance().Reset(); }
    SimShellScope(const SimShellScope&) = delete;
    SimShellScope& operator=(const SimShellScope&) = delete;
};

}  // namespace quorvane
