#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/interop/NativeMethods.h"

namespace quorvane {

// One simulated top-level window. Texts are UTF-8 here; the substitute hands them to its
// callers as UTF-16, as Windows would.
struct SimWindow {
    HWND Hwnd = 0;  // given by AddWindow
    std::string Title;
    std::string ClassName;
    bool Visible = true;
    HWND Owner = 0;
    std::uint32_t ExStyle = 0;
    bool Cloaked = false;
    bool CloakQueryFails = false;
    std::uint32_t ProcessId = 0;
    std::uint32_t ShowCmd = 1;  // SW_SHOWNORMAL
    RECT NormalPosition;
    RECT WindowRect;
    bool PlacementFails = false;
    bool WindowRectFails = false;
    bool ClassNameFails = false;
};

struct SimProcess {
    std::uint32_t ProcessId = 0;           // given by AddProcess
    std::optional<std::string> ImagePath;  // none: the query fails
    bool OpenFails = false;
};

struct SimMonitor {
    HMONITOR Handle = 0;  // given by AddMonitor
    RECT Bounds;
    RECT Work;
    bool Primary = false;
    std::string DeviceName = "\\\\.\\DISPLAY1";
    std::optional<std::string> DeviceInterfaceName;  // none: EnumDisplayDevices fails
    std::optional<std::uint32_t> Dpi = 96;           // none: GetDpiForMonitor fails
    bool InfoFails = false;
};

// A program that ShellExecution::Start can start in the simulation: a new process with
// the given image path whose windows appear after a delay on the monotonic clock.
struct SimProgram {
    std::string ImagePath;
    std::vector<SimWindow> Windows;  // ProcessId and Hwnd are filled in at the start
    std::int64_t DelayMilliseconds = 0;
    bool ReportsProcess = true;
    std::optional<std::uint32_t> FailWithError;  // the start fails with this error code
};

// One call that changed the desktop or started something, for tests that check order.
struct SimCall {
    // "ShowWindow", "SetWindowPos", "ShellStart", "AllowSetForeground" (A = the process id),
    // "SetProcessDpiAwarenessContext" (A = the context); failing calls are recorded too.
    std::string Name;
    HWND Hwnd = 0;
    std::int32_t A = 0, B = 0, C = 0, D = 0;     // ShowWindow: A = command; SetWindowPos: x, y, cx, cy
    std::string File, Arguments, WorkingFolder;  // ShellStart
};

// The simulated desktop behind the substitute NativeMethods and ShellExecution: windows in
// z order (topmost first), processes, monitors, the shell window, startable programs and
// failures to inject. Thread-safe; tests reset it through SimDesktopScope.
class SimDesktop {
public:
    static SimDesktop& Instance();

    void Reset();
    // Adds below every existing window unless onTop; returns the new handle.
    HWND AddWindow(SimWindow window, bool onTop = false);
    void RemoveWindow(HWND hwnd);
    void BringToTop(HWND hwnd);
    // Applies a change to a window under the lock; false when there is no such window.
    bool UpdateWindow(HWND hwnd, const std::function<void(SimWindow&)>& change);
    std::optional<SimWindow> GetWindow(HWND hwnd) const;
    std::vector<SimWindow> Windows() const;  // z order

    std::uint32_t AddProcess(std::optional<std::string> imagePath, bool openFails = false);
    HMONITOR AddMonitor(SimMonitor monitor);
    void SetShellWindow(HWND hwnd);

    // Placements fail for this window (SetWindowPos returns 0).
    void FailSetWindowPos(HWND hwnd);
    // Registers a program that a shell start of its image path starts.
    void AddProgram(SimProgram program);
    std::vector<SimCall> Calls() const;
    void ClearCalls();

    // Runs, under the lock, at the start of every window and process query of the
    // substitute with the query's Windows name: a test can close a window in the middle
    // of its reading, or throw to make the reading fail.
    using CallHook = std::function<void(std::string_view operation, HWND hwnd)>;
    void SetCallHook(CallHook hook);
    // Process handles that OpenProcess gave and CloseHandle has not closed yet.
    std::size_t OpenProcessHandles() const;

    // Used by the substitute's calls.
    mutable std::recursive_mutex Mutex;
    struct State;
    State& Data();

private:
    SimDesktop();
    State* state_;
};

// Resets the simulated desktop on entry and on exit.
class SimDesktopScope {
public:
    SimDesktopScope() { SimDesktop::Instance().Reset(); }
    ~SimDesktopScope() { SimDesktop::Instance().Reset(); }
    SimDesktopScope(const SimDesktopScope&) = delete;
    SimDesktopScope& operator=(const SimDesktopScope&) = delete;
};

}  // namespace quorvane
