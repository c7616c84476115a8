/*
 * Answers window, monitor and process calls from the in-memory desktop of SimDesktop. Apart from
 * reading the last error, each call takes the desktop's mutex; most window queries do so through
 * one helper, and the enumerations copy their list under the lock and call back after releasing
 * it. Failure flags on windows, monitors and processes let a test make single calls fail. The
 * process calls share a table of open handles: a handle must come from OpenProcess, and works
 * until CloseHandle removes it.
 */
#include "core/interop/NativeMethods.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/text/Text.h"
#include "platform/sim/core/SimDesktop.h"
#include "platform/sim/core/SimDesktopState.h"

namespace quorvane {
namespace {

constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
constexpr std::uint32_t DWM_CLOAKED_SHELL = 2;
constexpr std::uint32_t MONITORINFO_SIZE = 40;  // the form without the device name

// Written only by the three process handle calls, which also reset it to 0 on success. The window
// and monitor calls leave it as it was. Each thread sees only its own value.
thread_local DWORD lastError = 0;

// Builds a log entry; a to d hold the call's numeric arguments in order, and those a call does not
// have stay 0.
SimCall Call(std::string name, HWND hwnd, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0, std::int32_t d = 0) {
    SimCall call;
    call.Name = std::move(name);
    call.Hwnd = hwnd;
    call.A = a;
    call.B = b;
    call.C = c;
    call.D = d;
    return call;
}

// In this file Data() is reached only while Mutex is held; new code has to keep to that.
SimDesktop& Desktop() { return SimDesktop::Instance(); }

// Copies as Windows does into a caller's buffer: at most capacity - 1 units and a NUL;
// returns the units copied.
std::int32_t CopyText(const std::u16string& text, char16_t* buffer, std::int32_t capacity) {
    // With no room even for the NUL, the buffer is not touched.
    if (capacity <= 0) return 0;
    // One unit is kept for the NUL: "window" into a capacity of 5 gives "wind" and returns 4.
    const auto count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity) - 1);
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = u'\0';
    return static_cast<std::int32_t>(count);
}

// Fills a fixed array: a text as long as the array takes all of it and gets no NUL.
template <std::size_t N>
void FillArray(char16_t (&array)[N], const std::string& utf8) {
    const std::u16string text = Text::ToUtf16(utf8);
    const std::size_t count = std::min(text.size(), N);
    // Clearing first pads a shorter text with NULs, so nothing of an earlier value remains behind
    // it.
    std::fill(std::begin(array), std::end(array), u'\0');
    std::copy_n(text.begin(), count, array);
}

std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    // Signed overflow is undefined in C++, so the sum is made unsigned and wraps: 2147483647 + 1
    // gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// ShowWindow below stores only 2 for a minimized window; 6 and 7 are accepted in case a window's
// ShowCmd was set to them.
bool IsMinimizedShowCmd(std::uint32_t showCmd) { return showCmd == 2 || showCmd == 6 || showCmd == 7; }
// Whatever is neither minimized nor 3, the value ShowWindow stores for maximized, counts as
// normal, 0 included.
bool IsNormalShowCmd(std::uint32_t showCmd) { return !IsMinimizedShowCmd(showCmd) && showCmd != 3; }

// Runs a query on one window under the lock, after the test's hook; missing gives fallback.
template <class Result, class Query>
Result WithWindow(std::string_view operation, HWND hWnd, Result fallback, Query query) {
    std::lock_guard lock(Desktop().Mutex);
    auto& state = Desktop().Data();
    // The hook comes before the lookup, so a window it adds, changes or removes is already seen
    // that way by this query.
    state.Notify(operation, hWnd);
    SimWindow* window = state.Find(hWnd);
    // The window belongs to the desktop and is only protected while the lock is held, so a query
    // must not keep a reference to it.
    return window ? query(*window) : fallback;
}

}  // namespace

BOOL NativeMethods::EnumWindows(const EnumWindowsProc& callback, LPARAM lParam) {
    std::vector<HWND> handles;
    {
        std::lock_guard lock(Desktop().Mutex);
        auto& state = Desktop().Data();
        // Windows of a started program wait in a queue until their delay has passed; those now due
        // must join the list before it is copied.
        state.MaterializeDueStarts();
        for (const SimWindow& window : state.Windows) handles.push_back(window.Hwnd);
    }
    // The lock is not held while the caller reads, so a window may vanish in between.
    for (const HWND hwnd : handles) {
        // A callback that returns 0 ends the enumeration, and the whole call then returns 0 too.
        if (!callback(hwnd, lParam)) return 0;
    }
    return 1;
}

BOOL NativeMethods::IsWindowVisible(HWND hWnd) {
    return WithWindow<BOOL>("IsWindowVisible", hWnd, 0, [](SimWindow& w) { return w.Visible ? 1 : 0; });
}

std::int32_t NativeMethods::GetWindowTextLength(HWND hWnd) {
    // Counts UTF-16 units, not the bytes of the stored title, and leaves out the NUL, so a
    // caller's buffer needs one more.
    return WithWindow<std::int32_t>("GetWindowTextLength", hWnd, 0,
                                    [](SimWindow& w) { return static_cast<std::int32_t>(Text::Utf16Length(w.Title)); });
}

std::int32_t NativeMethods::GetWindowText(HWND hWnd, char16_t* buffer, std::int32_t maxCount) {
    // Empties the buffer first, so a missing window leaves an empty text and not the caller's old
    // content.
    CopyText(u"", buffer, maxCount);
    return WithWindow<std::int32_t>("GetWindowText", hWnd, 0,
                                    [&](SimWindow& w) { return CopyText(Text::ToUtf16(w.Title), buffer, maxCount); });
}

std::int32_t NativeMethods::GetClassName(HWND hWnd, char16_t* buffer, std::int32_t maxCount) {
    CopyText(u"", buffer, maxCount);
    return WithWindow<std::int32_t>("GetClassName", hWnd, 0, [&](SimWindow& w) {
        // A simulated failure returns 0 with the buffer already emptied above.
        return w.ClassNameFails ? 0 : CopyText(Text::ToUtf16(w.ClassName), buffer, maxCount);
    });
}

DWORD NativeMethods::GetWindowThreadProcessId(HWND hWnd, DWORD* processId) {
    // Cleared up front, so an unknown window reports process 0. The pointer may be null when only
    // the thread id is wanted.
    if (processId) *processId = 0;
    return WithWindow<DWORD>("GetWindowThreadProcessId", hWnd, 0, [&](SimWindow& w) {
        if (processId) *processId = w.ProcessId;
        return static_cast<DWORD>(w.ProcessId + 1);  // one thread per process is enough here
    });
}

HWND NativeMethods::GetWindow(HWND hWnd, GetWindowCommand command) {
    // Only the owner relation is simulated; other commands get 0, as does a window without an
    // owner.
    return WithWindow<HWND>("GetWindow", hWnd, 0,
                            [&](SimWindow& w) { return command == GetWindowCommand::GW_OWNER ? w.Owner : HWND{0}; });
}

HWND NativeMethods::GetShellWindow() {
    std::lock_guard lock(Desktop().Mutex);
    return Desktop().Data().ShellWindow;
}

std::intptr_t NativeMethods::GetWindowLongPtr(HWND hWnd, GetWindowLongIndex index) {
    return WithWindow<std::intptr_t>("GetWindowLongPtr", hWnd, 0, [&](SimWindow& w) {
        // Only the extended style is kept; another index reads as 0.
        return index == GetWindowLongIndex::GWL_EXSTYLE ? static_cast<std::intptr_t>(w.ExStyle) : 0;
    });
}

BOOL NativeMethods::GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement) {
    return WithWindow<BOOL>("GetWindowPlacement", hWnd, 0, [&](SimWindow& w) {
        // The caller must set length before the call, as on Windows; otherwise it fails and
        // placement stays untouched.
        if (w.PlacementFails || placement->length != sizeof(WINDOWPLACEMENT)) return 0;
        placement->flags = 0;
        placement->showCmd = w.ShowCmd;
        placement->ptMinPosition = POINT{-1, -1};
        placement->ptMaxPosition = POINT{-1, -1};
        // This is the rectangle a restore goes back to, which differs from WindowRect while the
        // window is maximized after a move.
        placement->rcNormalPosition = w.NormalPosition;
        return 1;
    });
}

BOOL NativeMethods::GetWindowRect(HWND hWnd, RECT* rect) {
    return WithWindow<BOOL>("GetWindowRect", hWnd, 0, [&](SimWindow& w) {
        if (w.WindowRectFails) return 0;
        *rect = w.WindowRect;
        return 1;
    });
}

BOOL NativeMethods::SetWindowPos(HWND hWnd, HWND, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                                 SetWindowPosFlags) {
    std::lock_guard lock(Desktop().Mutex);
    auto& state = Desktop().Data();
    // Recorded before the lookup, so a test also sees calls that fail or name an unknown window.
    state.Record(Call("SetWindowPos", hWnd, x, y, cx, cy));
    SimWindow* window = state.Find(hWnd);
    if (!window || state.SetWindowPosFails(hWnd)) return 0;
    // RECT holds edges, not sizes: x 100 with cx 800 gives a right edge of 900. Extreme values
    // wrap instead of overflowing.
    window->WindowRect = RECT{x, y, WrappingAdd(x, cx), WrappingAdd(y, cy)};
    // A maximized or minimized window keeps its NormalPosition, so a later SW_RESTORE still finds
    // the old place.
    if (IsNormalShowCmd(window->ShowCmd)) window->NormalPosition = window->WindowRect;
    return 1;
}

BOOL NativeMethods::ShowWindow(HWND hWnd, ShowWindowCommand command) {
    std::lock_guard lock(Desktop().Mutex);
    auto& state = Desktop().Data();
    state.Record(Call("ShowWindow", hWnd, static_cast<std::int32_t>(command)));
    SimWindow* window = state.Find(hWnd);
    if (!window) return 0;
    // The result is the earlier visibility, not success, so it is read before Visible changes. An
    // unknown window also gives 0.
    const BOOL wasVisible = window->Visible ? 1 : 0;
    window->Visible = true;
    switch (command) {
        case ShowWindowCommand::SW_RESTORE:
            window->ShowCmd = 1;
            // Undoes moves made while the window was maximized or minimized, since those did not
            // reach NormalPosition.
            window->WindowRect = window->NormalPosition;
            break;
        case ShowWindowCommand::SW_MAXIMIZE:
            // Only the state changes; WindowRect stays as it was until the window is moved or
            // restored.
            window->ShowCmd = 3;
            break;
        case ShowWindowCommand::SW_MINIMIZE:
            window->ShowCmd = 2;
            break;
    }
    return wasVisible;
}

BOOL NativeMethods::EnumDisplayMonitors(HDC, const RECT*, const MonitorEnumProc& callback, LPARAM lParam) {
    std::vector<SimMonitor> monitors;
    {
        std::lock_guard lock(Desktop().Mutex);
        // A copy lets the callback run without the lock, so it can call GetMonitorInfo and the
        // like itself.
        monitors = Desktop().Data().Monitors;
    }
    for (SimMonitor& monitor : monitors) {
        // The bounds point into the local copy, so they are valid only during this enumeration,
        // and writing to them does not change the desktop.
        if (!callback(monitor.Handle, 0, &monitor.Bounds, lParam)) return 0;
    }
    return 1;
}

BOOL NativeMethods::GetMonitorInfo(HMONITOR monitor, MONITORINFOEX* info) {
    std::lock_guard lock(Desktop().Mutex);
    const SimMonitor* found = Desktop().Data().FindMonitor(monitor);
    if (!found || found->InfoFails) return 0;
    // CbSize tells which form the caller passed: the full one, or the 40-byte one that ends before
    // the device name. Other sizes fail with nothing written.
    if (info->CbSize != sizeof(MONITORINFOEX) && info->CbSize != MONITORINFO_SIZE) return 0;
    info->Monitor = found->Bounds;
    info->Work = found->Work;
    info->Flags = found->Primary ? MONITORINFOF_PRIMARY : 0;
    // The short form has no room for the name, so writing it there would run past the caller's
    // structure.
    if (info->CbSize == sizeof(MONITORINFOEX)) FillArray(info->Device, found->DeviceName);
    return 1;
}

BOOL NativeMethods::SetProcessDpiAwarenessContext(std::intptr_t context) {
    std::lock_guard lock(Desktop().Mutex);
    // The context is only logged, cut to 32 bits; a small negative value such as -4 comes through
    // unchanged.
    Desktop().Data().Record(Call("SetProcessDpiAwarenessContext", 0, static_cast<std::int32_t>(context)));
    return 1;
}

HRESULT NativeMethods::GetDpiForMonitor(HMONITOR monitor, MonitorDpiType type, std::uint32_t* dpiX,
                                        std::uint32_t* dpiY) {
    std::lock_guard lock(Desktop().Mutex);
    const SimMonitor* found = Desktop().Data().FindMonitor(monitor);
    if (!found || type != MonitorDpiType::MDT_EFFECTIVE_DPI) return E_INVALIDARG;
    // A monitor without a Dpi value stands for a failing query. Otherwise both axes get the same
    // number.
    if (!found->Dpi) return E_FAIL;
    *dpiX = *found->Dpi;
    *dpiY = *found->Dpi;
    return 0;
}

BOOL NativeMethods::EnumDisplayDevices(const char16_t* device, DWORD devNum, DISPLAY_DEVICE* displayDevice,
                                       DWORD flags) {
    std::lock_guard lock(Desktop().Mutex);
    const auto& monitors = Desktop().Data().Monitors;
    const std::string name = device ? Text::ToUtf8(std::u16string_view(device)) : std::string{};
    const auto it = std::find_if(monitors.begin(), monitors.end(),
                                 [&name](const SimMonitor& m) { return Text::EqualsIgnoreCase(m.DeviceName, name); });
    // Each adapter has at most one monitor, so a caller counting devNum upwards stops at 1.
    if (it == monitors.end() || !it->DeviceInterfaceName || devNum != 0) return 0;
    if (displayDevice->Cb != sizeof(DISPLAY_DEVICE)) return 0;
    FillArray(displayDevice->DeviceName, it->DeviceName + "\\Monitor0");
    FillArray(displayDevice->DeviceString, "Generic PnP Monitor");
    displayDevice->StateFlags = 3;  // attached to the desktop and active
    // The flag chooses what DeviceID carries: the interface name of this monitor, or a hardware id
    // that is the same for all of them.
    const bool interfaceName = (flags & EDD_GET_DEVICE_INTERFACE_NAME) != 0;
    FillArray(displayDevice->DeviceID, interfaceName ? *it->DeviceInterfaceName : "MONITOR\\Default_Monitor");
    FillArray(displayDevice->DeviceKey, "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class\\Monitor");
    return 1;
}

HRESULT NativeMethods::DwmGetWindowAttribute(HWND hWnd, DwmWindowAttribute attribute, void* value, DWORD size) {
    return WithWindow<HRESULT>("DwmGetWindowAttribute", hWnd, E_HANDLE, [&](SimWindow& w) {
        // Tested before the arguments, so a window set to fail gives E_NOTIMPL whatever attribute
        // is asked for.
        if (w.CloakQueryFails) return E_NOTIMPL;
        if (attribute != DwmWindowAttribute::DWMWA_CLOAKED || size != sizeof(std::uint32_t)) return E_INVALIDARG;
        *static_cast<std::uint32_t*>(value) = w.Cloaked ? DWM_CLOAKED_SHELL : 0;
        // Typed like the error constants, because the returns of a lambda must all deduce the same
        // type.
        return HRESULT{0};
    });
}

HANDLE NativeMethods::OpenProcess(ProcessAccessFlags, BOOL, DWORD processId) {
    std::lock_guard lock(Desktop().Mutex);
    auto& state = Desktop().Data();
    state.Notify("OpenProcess", 0);
    const SimProcess* process = state.FindProcess(processId);
    if (!process) {
        lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    if (process->OpenFails) {
        lastError = ERROR_ACCESS_DENIED;
        return 0;
    }
    const HANDLE handle = state.NextProcessHandle;
    // The counter only moves forward, so opening the same process twice gives two handles, each to
    // be closed on its own.
    state.NextProcessHandle += 4;
    // The table keeps the process id, not a pointer, so the process is looked up afresh at each
    // query.
    state.ProcessHandles.emplace_back(handle, processId);
    lastError = 0;
    return handle;
}

BOOL NativeMethods::QueryFullProcessImageName(HANDLE process, DWORD, char16_t* buffer, DWORD* size) {
    std::lock_guard lock(Desktop().Mutex);
    auto& state = Desktop().Data();
    state.Notify("QueryFullProcessImageName", 0);
    const auto open = std::find_if(state.ProcessHandles.begin(), state.ProcessHandles.end(),
                                   [process](const auto& entry) { return entry.first == process; });
    // A handle that was never opened or is already closed, and one whose process is gone, both end
    // as ERROR_INVALID_HANDLE.
    const SimProcess* found = open == state.ProcessHandles.end() ? nullptr : state.FindProcess(open->second);
    if (!found) {
        lastError = ERROR_INVALID_HANDLE;
        return 0;
    }
    if (!found->ImagePath) {
        lastError = ERROR_GEN_FAILURE;
        return 0;
    }
    const std::u16string path = Text::ToUtf16(*found->ImagePath);
    // On entry size is the room in UTF-16 units including the NUL, so a path of 10 units needs 11.
    // On success it becomes 10, without the NUL; on failure it is unchanged.
    if (path.size() + 1 > *size) {
        lastError = ERROR_INSUFFICIENT_BUFFER;
        return 0;
    }
    CopyText(path, buffer, static_cast<std::int32_t>(*size));
    *size = static_cast<DWORD>(path.size());
    lastError = 0;
    return 1;
}

BOOL NativeMethods::CloseHandle(HANDLE handle) {
    std::lock_guard lock(Desktop().Mutex);
    auto& handles = Desktop().Data().ProcessHandles;
    const auto open =
        std::find_if(handles.begin(), handles.end(), [handle](const auto& entry) { return entry.first == handle; });
    // Closing a handle a second time lands here, because the first close removed its entry.
    if (open == handles.end()) {
        lastError = ERROR_INVALID_HANDLE;
        return 0;
    }
    handles.erase(open);
    lastError = 0;
    return 1;
}

DWORD NativeMethods::LastError() { return lastError; }

}  // namespace quorvane
