#include "core/interop/NativeMethods.h"

#include <windows.h>

#include <cstddef>
#include <exception>

// The operations keep the Windows names without the W that these macros would add.
#undef GetWindowTextLength
#undef GetWindowText
#undef GetClassName
#undef GetWindowLongPtr
#undef GetMonitorInfo
#undef EnumDisplayDevices
#undef QueryFullProcessImageName

namespace quorvane {
namespace {

// The core's structures are handed to Windows as they are, so they must be the Windows ones.
static_assert(sizeof(quorvane::RECT) == sizeof(::RECT));
// Equal sizes would not reveal two swapped fields, so the offsets are compared too.
static_assert(offsetof(quorvane::RECT, left) == offsetof(::RECT, left));
static_assert(offsetof(quorvane::RECT, top) == offsetof(::RECT, top));
static_assert(offsetof(quorvane::RECT, right) == offsetof(::RECT, right));
static_assert(offsetof(quorvane::RECT, bottom) == offsetof(::RECT, bottom));

static_assert(sizeof(quorvane::POINT) == sizeof(::POINT));
static_assert(offsetof(quorvane::POINT, x) == offsetof(::POINT, x));
static_assert(offsetof(quorvane::POINT, y) == offsetof(::POINT, y));

static_assert(sizeof(quorvane::WINDOWPLACEMENT) == sizeof(::WINDOWPLACEMENT));
static_assert(offsetof(quorvane::WINDOWPLACEMENT, length) == offsetof(::WINDOWPLACEMENT, length));
static_assert(offsetof(quorvane::WINDOWPLACEMENT, flags) == offsetof(::WINDOWPLACEMENT, flags));
static_assert(offsetof(quorvane::WINDOWPLACEMENT, showCmd) == offsetof(::WINDOWPLACEMENT, showCmd));
static_assert(offsetof(quorvane::WINDOWPLACEMENT, ptMinPosition) == offsetof(::WINDOWPLACEMENT, ptMinPosition));
static_assert(offsetof(quorvane::WINDOWPLACEMENT, ptMaxPosition) == offsetof(::WINDOWPLACEMENT, ptMaxPosition));
static_assert(offsetof(quorvane::WINDOWPLACEMENT, rcNormalPosition) == offsetof(::WINDOWPLACEMENT, rcNormalPosition));

// The C++ form of MONITORINFOEXW derives from MONITORINFO, so its own offsets are those of
// the base followed by the device name.
static_assert(sizeof(quorvane::MONITORINFOEX) == sizeof(::MONITORINFOEXW));
static_assert(offsetof(quorvane::MONITORINFOEX, CbSize) == offsetof(::MONITORINFO, cbSize));
static_assert(offsetof(quorvane::MONITORINFOEX, Monitor) == offsetof(::MONITORINFO, rcMonitor));
static_assert(offsetof(quorvane::MONITORINFOEX, Work) == offsetof(::MONITORINFO, rcWork));
static_assert(offsetof(quorvane::MONITORINFOEX, Flags) == offsetof(::MONITORINFO, dwFlags));
static_assert(offsetof(quorvane::MONITORINFOEX, Device) == sizeof(::MONITORINFO));
static_assert(sizeof(quorvane::MONITORINFOEX::Device) == sizeof(::MONITORINFOEXW::szDevice));

static_assert(sizeof(quorvane::DISPLAY_DEVICE) == sizeof(::DISPLAY_DEVICEW));
static_assert(offsetof(quorvane::DISPLAY_DEVICE, Cb) == offsetof(::DISPLAY_DEVICEW, cb));
static_assert(offsetof(quorvane::DISPLAY_DEVICE, DeviceName) == offsetof(::DISPLAY_DEVICEW, DeviceName));
static_assert(offsetof(quorvane::DISPLAY_DEVICE, DeviceString) == offsetof(::DISPLAY_DEVICEW, DeviceString));
static_assert(offsetof(quorvane::DISPLAY_DEVICE, StateFlags) == offsetof(::DISPLAY_DEVICEW, StateFlags));
static_assert(offsetof(quorvane::DISPLAY_DEVICE, DeviceID) == offsetof(::DISPLAY_DEVICEW, DeviceID));
static_assert(offsetof(quorvane::DISPLAY_DEVICE, DeviceKey) == offsetof(::DISPLAY_DEVICEW, DeviceKey));

// Dword and Wide cast pointers to these types, so a difference in width would make Windows read or
// write past the caller's data.
static_assert(sizeof(quorvane::DWORD) == sizeof(::DWORD));
static_assert(sizeof(char16_t) == sizeof(wchar_t));
static_assert(sizeof(quorvane::HWND) == sizeof(::HWND));

::HWND ToWindow(HWND hwnd) { return reinterpret_cast<::HWND>(hwnd); }
HWND FromWindow(::HWND hwnd) { return reinterpret_cast<HWND>(hwnd); }
::HANDLE ToHandle(HANDLE handle) { return reinterpret_cast<::HANDLE>(handle); }
::HMONITOR ToMonitor(HMONITOR monitor) { return reinterpret_cast<::HMONITOR>(monitor); }
wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
::DWORD* Dword(DWORD* value) { return reinterpret_cast<::DWORD*>(value); }

// A copy of its own, because later system calls on the thread may change the system's value.
// OpenProcess, QueryFullProcessImageName and CloseHandle set it; the other methods leave it as it
// was.
thread_local DWORD lastError = 0;

// Exports that older systems lack are looked up when first needed, from System32 only.
template <class Function>
Function LoadExport(const wchar_t* library, const char* name) {
    // The module is never freed, so the function pointers kept by the callers stay valid until the
    // process ends.
    const HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

using SetProcessDpiAwarenessContextFn = ::BOOL(WINAPI*)(::HANDLE);
using GetDpiForMonitorFn = ::HRESULT(WINAPI*)(::HMONITOR, int, ::UINT*, ::UINT*);
using DwmGetWindowAttributeFn = ::HRESULT(WINAPI*)(::HWND, ::DWORD, void*, ::DWORD);

// The callback state travels in the application value; the caller's own value is kept
// for its callback, and an exception from it is carried past the system's frames.
template <class Proc>
struct EnumState {
    // Only a reference: the state lives on the stack of the enumerating method, which works
    // because Windows makes the callbacks before the enumeration returns.
    const Proc& Callback;
    LPARAM Value;
    std::exception_ptr Failure;
};

::BOOL CALLBACK EnumWindowsThunk(::HWND hwnd, ::LPARAM application) {
    auto& state = *reinterpret_cast<EnumState<NativeMethods::EnumWindowsProc>*>(application);
    try {
        // The callback's own result goes back to Windows, where zero ends the enumeration.
        return state.Callback(FromWindow(hwnd), state.Value);
    } catch (...) {
        // Kept for the enumerating method to rethrow; returning FALSE makes Windows stop instead
        // of calling back again.
        state.Failure = std::current_exception();
        return FALSE;
    }
}

::BOOL CALLBACK MonitorEnumThunk(::HMONITOR monitor, ::HDC hdc, ::LPRECT rect, ::LPARAM application) {
    auto& state = *reinterpret_cast<EnumState<NativeMethods::MonitorEnumProc>*>(application);
    try {
        return state.Callback(reinterpret_cast<HMONITOR>(monitor), reinterpret_cast<HDC>(hdc),
                              reinterpret_cast<quorvane::RECT*>(rect), state.Value);
    } catch (...) {
        state.Failure = std::current_exception();
        return FALSE;
    }
}

}  // namespace

// FALSE can mean a failure or a callback that ended the enumeration early, so a caller that stops
// on purpose must not take it for an error.
BOOL NativeMethods::EnumWindows(const EnumWindowsProc& callback, LPARAM lParam) {
    EnumState<EnumWindowsProc> state{callback, lParam, nullptr};
    const ::BOOL result = ::EnumWindows(EnumWindowsThunk, reinterpret_cast<::LPARAM>(&state));
    // By now the system's frames are gone, so the callback's exception can go on to the caller;
    // the result is dropped in that case.
    if (state.Failure) std::rethrow_exception(state.Failure);
    return result;
}

BOOL NativeMethods::IsWindowVisible(HWND hWnd) { return ::IsWindowVisible(ToWindow(hWnd)); }

// Counts UTF-16 units without the terminator, so a buffer for GetWindowText needs one more.
std::int32_t NativeMethods::GetWindowTextLength(HWND hWnd) { return ::GetWindowTextLengthW(ToWindow(hWnd)); }

// maxCount includes the terminator: with 4 a longer title is cut to 3 units, and 3 is returned.
// Zero may mean an empty title or a failure.
std::int32_t NativeMethods::GetWindowText(HWND hWnd, char16_t* buffer, std::int32_t maxCount) {
    return ::GetWindowTextW(ToWindow(hWnd), Wide(buffer), maxCount);
}

std::int32_t NativeMethods::GetClassName(HWND hWnd, char16_t* buffer, std::int32_t maxCount) {
    return ::GetClassNameW(ToWindow(hWnd), Wide(buffer), maxCount);
}

DWORD NativeMethods::GetWindowThreadProcessId(HWND hWnd, DWORD* processId) {
    return ::GetWindowThreadProcessId(ToWindow(hWnd), Dword(processId));
}

HWND NativeMethods::GetWindow(HWND hWnd, GetWindowCommand command) {
    return FromWindow(::GetWindow(ToWindow(hWnd), static_cast<::UINT>(command)));
}

HWND NativeMethods::GetShellWindow() { return FromWindow(::GetShellWindow()); }

// Zero can be the stored value or a failure, and LastError does not help here because this method
// does not set it.
std::intptr_t NativeMethods::GetWindowLongPtr(HWND hWnd, GetWindowLongIndex index) {
    return ::GetWindowLongPtrW(ToWindow(hWnd), static_cast<int>(index));
}

// The caller must set length to the structure's size beforehand.
BOOL NativeMethods::GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement) {
    return ::GetWindowPlacement(ToWindow(hWnd), reinterpret_cast<::WINDOWPLACEMENT*>(placement));
}

BOOL NativeMethods::GetWindowRect(HWND hWnd, RECT* rect) {
    return ::GetWindowRect(ToWindow(hWnd), reinterpret_cast<::RECT*>(rect));
}

BOOL NativeMethods::SetWindowPos(HWND hWnd, HWND insertAfter, std::int32_t x, std::int32_t y, std::int32_t cx,
                                 std::int32_t cy, SetWindowPosFlags flags) {
    // insertAfter may also hold one of the special values such as -1 for HWND_TOPMOST; the cast
    // keeps it as it is.
    return ::SetWindowPos(ToWindow(hWnd), ToWindow(insertAfter), x, y, cx, cy, static_cast<::UINT>(flags));
}

// The result tells whether the window was visible before, not whether the call succeeded.
BOOL NativeMethods::ShowWindow(HWND hWnd, ShowWindowCommand command) {
    return ::ShowWindow(ToWindow(hWnd), static_cast<int>(command));
}

// The caller's lParam reaches the callback through the state, since the system's own parameter is
// taken up by the state's address.
BOOL NativeMethods::EnumDisplayMonitors(HDC hdc, const RECT* clip, const MonitorEnumProc& callback, LPARAM lParam) {
    EnumState<MonitorEnumProc> state{callback, lParam, nullptr};
    const ::BOOL result = ::EnumDisplayMonitors(reinterpret_cast<::HDC>(hdc), reinterpret_cast<const ::RECT*>(clip),
                                                MonitorEnumThunk, reinterpret_cast<::LPARAM>(&state));
    if (state.Failure) std::rethrow_exception(state.Failure);
    return result;
}

// Windows sees a pointer to the shorter base structure; CbSize, set by the caller, is what tells
// it that room for the device name follows.
BOOL NativeMethods::GetMonitorInfo(HMONITOR monitor, MONITORINFOEX* info) {
    return ::GetMonitorInfoW(ToMonitor(monitor), reinterpret_cast<::MONITORINFO*>(info));
}

BOOL NativeMethods::SetProcessDpiAwarenessContext(std::intptr_t context) {
    static const auto function =
        LoadExport<SetProcessDpiAwarenessContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext");
    if (!function) return FALSE;
    return function(reinterpret_cast<::HANDLE>(context));
}

HRESULT NativeMethods::GetDpiForMonitor(HMONITOR monitor, MonitorDpiType type, std::uint32_t* dpiX,
                                        std::uint32_t* dpiY) {
    static_assert(sizeof(::UINT) == sizeof(std::uint32_t));
    static const auto function = LoadExport<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    // A failing HRESULT, so callers that test for success need no separate case for a missing
    // export; dpiX and dpiY are left untouched.
    if (!function) return E_NOTIMPL;
    return function(ToMonitor(monitor), static_cast<int>(type), reinterpret_cast<::UINT*>(dpiX),
                    reinterpret_cast<::UINT*>(dpiY));
}

// The caller sets Cb first and counts devNum up from 0 until the result is FALSE. A null device
// lists the adapters, an adapter's name its monitors.
BOOL NativeMethods::EnumDisplayDevices(const char16_t* device, DWORD devNum, DISPLAY_DEVICE* displayDevice,
                                       DWORD flags) {
    return ::EnumDisplayDevicesW(Wide(device), devNum, reinterpret_cast<::DISPLAY_DEVICEW*>(displayDevice), flags);
}

// value must point to at least size bytes of the type that the attribute calls for.
HRESULT NativeMethods::DwmGetWindowAttribute(HWND hWnd, DwmWindowAttribute attribute, void* value, DWORD size) {
    static const auto function = LoadExport<DwmGetWindowAttributeFn>(L"dwmapi.dll", "DwmGetWindowAttribute");
    if (!function) return E_NOTIMPL;
    return function(ToWindow(hWnd), static_cast<::DWORD>(attribute), value, size);
}

// The error is cleared first, since a successful call need not reset it, and read straight
// afterwards, before another call can change it. A failure gives a zero handle; any other must go
// to CloseHandle.
HANDLE NativeMethods::OpenProcess(ProcessAccessFlags access, BOOL inherit, DWORD processId) {
    ::SetLastError(0);
    const ::HANDLE process = ::OpenProcess(static_cast<::DWORD>(access), inherit, processId);
    lastError = ::GetLastError();
    return reinterpret_cast<HANDLE>(process);
}

// size goes in as the buffer's capacity in characters and comes out as the length written, without
// the terminator.
BOOL NativeMethods::QueryFullProcessImageName(HANDLE process, DWORD flags, char16_t* buffer, DWORD* size) {
    ::SetLastError(0);
    const ::BOOL result = ::QueryFullProcessImageNameW(ToHandle(process), flags, Wide(buffer), Dword(size));
    lastError = ::GetLastError();
    return result;
}

// This overwrites the recorded error too, so after a failed query LastError must be read before
// the handle is closed.
BOOL NativeMethods::CloseHandle(HANDLE handle) {
    ::SetLastError(0);
    const ::BOOL result = ::CloseHandle(ToHandle(handle));
    lastError = ::GetLastError();
    return result;
}

// The code from this thread's latest recording call, or zero if there has been none.
DWORD NativeMethods::LastError() { return lastError; }

}  // namespace quorvane
