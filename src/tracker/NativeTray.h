#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/interop/NativeMethods.h"
#include "core/platform/UniqueHandle.h"
#include "tracker/WindowsValues.h"

namespace quorvane {

using TrayHwnd = std::uintptr_t;
using TrayHicon = std::uintptr_t;
using TrayHmenu = std::uintptr_t;
using TrayHinstance = std::uintptr_t;
using TrayWparam = std::uintptr_t;
using TrayLparam = std::intptr_t;
using TrayLresult = std::intptr_t;

// The window procedure's shape.
using WndProc = std::function<TrayLresult(TrayHwnd, std::uint32_t, TrayWparam, TrayLparam)>;

// Windows' WNDCLASSEXW, byte for byte. The window procedure is reached through a pointer to
// the tray's WndProc, which RegisterClassEx copies and keeps for the rest of the process.
struct WNDCLASSEX {
    std::uint32_t cbSize = 0;
    std::uint32_t style = 0;
    const WndProc* lpfnWndProc = nullptr;
    std::int32_t cbClsExtra = 0;
    std::int32_t cbWndExtra = 0;
    TrayHinstance hInstance = 0;
    TrayHicon hIcon = 0;
    std::uintptr_t hCursor = 0;
    std::uintptr_t hbrBackground = 0;
    const char16_t* lpszMenuName = nullptr;
    const char16_t* lpszClassName = nullptr;  // must stay valid until the process ends
    TrayHicon hIconSm = 0;
};
static_assert(sizeof(WNDCLASSEX) == 80);

// The tray's record for the shell: NOTIFYICONDATAW up to and including a 128-unit tip.
struct NOTIFYICONDATA {
    std::uint32_t cbSize = 0;
    std::uint32_t gap0 = 0;
    std::uint64_t hWnd = 0;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    std::uint32_t gap1 = 0;
    std::uint64_t hIcon = 0;
    char16_t szTip[128] = {};
};
static_assert(sizeof(NOTIFYICONDATA) == 296);

// Windows' MSG on 64-bit Windows.
struct MSG {
    TrayHwnd hwnd = 0;
    std::uint32_t message = 0;
    std::uint32_t gap0 = 0;
    TrayWparam wParam = 0;
    TrayLparam lParam = 0;
    std::uint32_t time = 0;
    POINT pt;
    std::uint32_t gap1 = 0;
};
static_assert(sizeof(MSG) == 48);

// The tray's whole contact with Windows: one operation per Windows function, handing its
// arguments on and returning the function's result unchanged. Texts are UTF-8 here and
// UTF-16 towards Windows; a null text pointer stands for "none". Nothing here keeps state
// beyond the registered window procedure, retries, logs or throws.
class NativeTray {
public:
    static TrayHinstance GetModuleHandle(const char* moduleName);
    static std::uint16_t RegisterClassEx(const WNDCLASSEX& windowClass);
    static TrayHwnd CreateWindowEx(std::uint32_t exStyle, std::string_view className, std::string_view windowName,
                                   std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height, TrayHwnd parent, TrayHmenu menu, TrayHinstance instance,
                                   std::uintptr_t param);
    static TrayLresult DefWindowProc(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam);
    static std::int32_t DestroyWindow(TrayHwnd hwnd);

    static std::int32_t GetMessage(MSG* message, TrayHwnd hwnd, std::uint32_t filterMin, std::uint32_t filterMax);
    // Non-zero when a message was there; removeFlags Pm::Remove takes it from the queue.
    static std::int32_t PeekMessage(MSG* message, TrayHwnd hwnd, std::uint32_t filterMin, std::uint32_t filterMax,
                                    std::uint32_t removeFlags);
    static std::int32_t TranslateMessage(const MSG* message);
    static TrayLresult DispatchMessage(const MSG* message);
    static void PostQuitMessage(std::int32_t exitCode);
    static std::int32_t PostMessage(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam);

    // resourceId is an integer resource id such as IDI_APPLICATION.
    static TrayHicon LoadIcon(TrayHinstance instance, std::uintptr_t resourceId);
    static std::uintptr_t LoadImage(TrayHinstance instance, std::string_view name, std::uint32_t type,
                                    std::int32_t width, std::int32_t height, std::uint32_t flags);
    // For an icon that LoadImage made; the shared icons of LoadIcon are never destroyed.
    static std::int32_t DestroyIcon(TrayHicon icon);

    static std::int32_t GetCursorPos(POINT* point);
    static std::int32_t SetForegroundWindow(TrayHwnd hwnd);

    static TrayHmenu CreatePopupMenu();
    static std::int32_t AppendMenu(TrayHmenu menu, std::uint32_t flags, std::uintptr_t itemId, const char* text);
    static std::uint32_t TrackPopupMenu(TrayHmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                        std::int32_t reserved, TrayHwnd hwnd, const RECT* rect);
    static std::int32_t DestroyMenu(TrayHmenu menu);

    static std::int32_t Shell_NotifyIcon(std::uint32_t message, NOTIFYICONDATA* data);

    static std::int32_t RegisterHotKey(TrayHwnd hwnd, std::int32_t id, std::uint32_t modifiers,
                                       std::uint32_t virtualKey);
    static std::int32_t UnregisterHotKey(TrayHwnd hwnd, std::int32_t id);
};

// The tray's handles: 0 is none, and each is given back through its NativeTray call
// (destroying the window sends it WM_DESTROY).
template <class H, std::int32_t (*Destroy)(H)>
struct TrayHandleTraits {
    using Handle = H;
    static Handle Empty() { return 0; }
    static bool IsValid(Handle handle) { return handle != 0; }
    static void Close(Handle handle) { Destroy(handle); }
};

// An icon shown in the notification area, by the record that added it; giving it back
// removes the icon with that same record.
struct ShownTrayIconTraits {
    using Handle = NOTIFYICONDATA*;
    static Handle Empty() { return nullptr; }
    static bool IsValid(Handle data) { return data != nullptr; }
    static void Close(Handle data) { NativeTray::Shell_NotifyIcon(Nim::Delete, data); }
};

using UniqueTrayIcon = UniqueHandle<TrayHandleTraits<TrayHicon, &NativeTray::DestroyIcon>>;
using UniqueTrayMenu = UniqueHandle<TrayHandleTraits<TrayHmenu, &NativeTray::DestroyMenu>>;
using UniqueTrayWindow = UniqueHandle<TrayHandleTraits<TrayHwnd, &NativeTray::DestroyWindow>>;
using ShownTrayIcon = UniqueHandle<ShownTrayIconTraits>;

}  // namespace quorvane
