/*
 * Declares the handles, structures, constants and calls through which the core reaches Windows,
 * without including the Windows headers. The structures repeat the binary layout of their Windows
 * counterparts, so a pointer to one can be handed to the system; the size checks guard this.
 * Callers take a structure from its Create, pass it to the matching call and test the result
 * before reading the fields.
 */
#pragma once

#include <cstdint>
#include <functional>

namespace quorvane {

// Pointer-sized handles; 0 means none.
using HWND = std::uintptr_t;
using HMONITOR = std::uintptr_t;
using HDC = std::uintptr_t;
using HANDLE = std::uintptr_t;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
using DWORD = std::uint32_t;
using LPARAM = std::intptr_t;

// Right and bottom lie just outside the rectangle, so width is right minus left: -1920 to 0 is
// 1920 wide.
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct WINDOWPLACEMENT {
    std::uint32_t length = 0;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;

    static WINDOWPLACEMENT Create();
};

struct MONITORINFOEX {
    std::uint32_t CbSize = 0;
    RECT Monitor;
    RECT Work;
    std::uint32_t Flags = 0;
    char16_t Device[32] = {};

    static MONITORINFOEX Create();
};

struct DISPLAY_DEVICE {
    std::uint32_t Cb = 0;
    char16_t DeviceName[32] = {};
    char16_t DeviceString[128] = {};
    std::uint32_t StateFlags = 0;
    char16_t DeviceID[128] = {};
    char16_t DeviceKey[128] = {};

    static DISPLAY_DEVICE Create();
};

static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);
// The sizes follow from the fields: 12 bytes of integers, two points of 8 and a rectangle of 16
// make 44. A field added, dropped or widened stops the build here.
static_assert(sizeof(WINDOWPLACEMENT) == 44);
static_assert(sizeof(MONITORINFOEX) == 104);
static_assert(sizeof(DISPLAY_DEVICE) == 840);

enum class GetWindowCommand : std::uint32_t { GW_OWNER = 4 };
enum class GetWindowLongIndex : std::int32_t { GWL_EXSTYLE = -20 };
// SWP_NOZORDER (0x4) and SWP_NOACTIVATE (0x10) combined, so a move keeps the stacking order and
// the focus, and insertAfter is ignored.
enum class SetWindowPosFlags : std::uint32_t { SWP_NOZORDER_NOACTIVATE = 0x14 };
enum class ShowWindowCommand : std::int32_t { SW_RESTORE = 9, SW_MAXIMIZE = 3, SW_MINIMIZE = 6 };
enum class MonitorDpiType : std::int32_t { MDT_EFFECTIVE_DPI = 0 };
enum class DwmWindowAttribute : std::uint32_t { DWMWA_CLOAKED = 14 };
enum class ProcessAccessFlags : std::uint32_t { PROCESS_QUERY_LIMITED_INFORMATION = 0x1000 };

// The core library's only way to Windows: one operation per Windows function, with its
// Windows parameters and result. Nothing here checks, retries, logs or throws; texts are
// UTF-16 buffers as Windows lends them. The Win32 build binds user32, shcore, dwmapi and
// kernel32; the substitute answers from SimDesktop.
class NativeMethods {
public:
    using EnumWindowsProc = std::function<BOOL(HWND, LPARAM)>;
    using MonitorEnumProc = std::function<BOOL(HMONITOR, HDC, RECT*, LPARAM)>;

    static constexpr std::intptr_t DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 = -4;
    static constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x80;
    static constexpr std::uint32_t WS_EX_APPWINDOW = 0x40000;
    static constexpr std::uint32_t MONITORINFOF_PRIMARY = 1;
    // Makes EnumDisplayDevices put the device interface path into DeviceID.
    static constexpr std::uint32_t EDD_GET_DEVICE_INTERFACE_NAME = 1;

    // The callback returns nonzero to go on and 0 to stop the enumeration.
    static BOOL EnumWindows(const EnumWindowsProc& callback, LPARAM lParam);
    static BOOL IsWindowVisible(HWND hWnd);
    // Counts without the closing NUL, whereas maxCount of GetWindowText includes it: a title of 5
    // units needs a buffer of 6.
    static std::int32_t GetWindowTextLength(HWND hWnd);
    static std::int32_t GetWindowText(HWND hWnd, char16_t* buffer, std::int32_t maxCount);
    static std::int32_t GetClassName(HWND hWnd, char16_t* buffer, std::int32_t maxCount);
    static DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* processId);
    static HWND GetWindow(HWND hWnd, GetWindowCommand command);
    static HWND GetShellWindow();
    static std::intptr_t GetWindowLongPtr(HWND hWnd, GetWindowLongIndex index);
    static BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement);
    static BOOL GetWindowRect(HWND hWnd, RECT* rect);
    static BOOL SetWindowPos(HWND hWnd, HWND insertAfter, std::int32_t x, std::int32_t y, std::int32_t cx,
                             std::int32_t cy, SetWindowPosFlags flags);
    static BOOL ShowWindow(HWND hWnd, ShowWindowCommand command);
    static BOOL EnumDisplayMonitors(HDC hdc, const RECT* clip, const MonitorEnumProc& callback, LPARAM lParam);
    static BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFOEX* info);
    static BOOL SetProcessDpiAwarenessContext(std::intptr_t context);
    // An HRESULT is 0 on success, the reverse of the BOOL calls, so the two kinds need opposite
    // tests.
    static HRESULT GetDpiForMonitor(HMONITOR monitor, MonitorDpiType type, std::uint32_t* dpiX, std::uint32_t* dpiY);
    static BOOL EnumDisplayDevices(const char16_t* device, DWORD devNum, DISPLAY_DEVICE* displayDevice, DWORD flags);
    static HRESULT DwmGetWindowAttribute(HWND hWnd, DwmWindowAttribute attribute, void* value, DWORD size);
    // Returns 0 on failure; any other handle is owned by the caller and must go to CloseHandle
    // once.
    static HANDLE OpenProcess(ProcessAccessFlags access, BOOL inherit, DWORD processId);
    // size is read as the buffer's capacity in characters and overwritten with the length written,
    // so it must be set again before each call.
    static BOOL QueryFullProcessImageName(HANDLE process, DWORD flags, char16_t* buffer, DWORD* size);
    static BOOL CloseHandle(HANDLE handle);
    // The error code that the last OpenProcess, QueryFullProcessImageName or CloseHandle
    // of this thread left; the others keep nothing.
    static DWORD LastError();
};

}  // namespace quorvane
