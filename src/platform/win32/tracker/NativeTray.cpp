// Before windows.h, whose macros would rewrite the core's own Windows-named declarations.
#include "tracker/NativeTray.h"

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <cstring>
#include <string>

// The operations and records carry the Windows names, which windows.h maps to their wide
// variants by macro.
#undef GetModuleHandle
#undef RegisterClassEx
#undef CreateWindowEx
#undef DefWindowProc
#undef GetMessage
#undef PeekMessage
#undef DispatchMessage
#undef PostMessage
#undef LoadIcon
#undef LoadImage
#undef AppendMenu
#undef Shell_NotifyIcon
#undef WNDCLASSEX
#undef NOTIFYICONDATA

#include "platform/win32/WideText.h"

namespace quorvane {

// These hold the record to the 64-bit layout, with 8-byte pointers on 8-byte boundaries: two
// 4-byte fields put lpfnWndProc at 8, and the two extra counts at 16 and 20 put hInstance at 24. A
// moved field fails the build.
static_assert(offsetof(WNDCLASSEX, cbSize) == 0 && offsetof(WNDCLASSEX, style) == 4);
static_assert(offsetof(WNDCLASSEX, lpfnWndProc) == 8 && offsetof(WNDCLASSEX, cbClsExtra) == 16);
static_assert(offsetof(WNDCLASSEX, cbWndExtra) == 20 && offsetof(WNDCLASSEX, hInstance) == 24);
static_assert(offsetof(WNDCLASSEX, hIcon) == 32 && offsetof(WNDCLASSEX, hCursor) == 40);
static_assert(offsetof(WNDCLASSEX, hbrBackground) == 48 && offsetof(WNDCLASSEX, lpszMenuName) == 56);
static_assert(offsetof(WNDCLASSEX, lpszClassName) == 64 && offsetof(WNDCLASSEX, hIconSm) == 72);
// The caller's cbSize is handed on unchanged, so both records must have the same size.
static_assert(sizeof(WNDCLASSEX) == sizeof(::WNDCLASSEXW));
static_assert(offsetof(WNDCLASSEX, lpszClassName) == offsetof(::WNDCLASSEXW, lpszClassName));

// The gap fields make the padding visible: cbSize ends at 4 and hWnd starts at 8, uCallbackMessage
// ends at 28 and hIcon starts at 32. The tip at 40 takes 128 units of 2 bytes, which gives 296.
static_assert(offsetof(NOTIFYICONDATA, cbSize) == 0 && offsetof(NOTIFYICONDATA, hWnd) == 8);
static_assert(offsetof(NOTIFYICONDATA, uID) == 16 && offsetof(NOTIFYICONDATA, uFlags) == 20);
static_assert(offsetof(NOTIFYICONDATA, uCallbackMessage) == 24 && offsetof(NOTIFYICONDATA, hIcon) == 32);
static_assert(offsetof(NOTIFYICONDATA, szTip) == 40);
// Shell_NotifyIcon copies this record as bytes, not field by field, so each offset has to agree
// with Windows' own.
static_assert(offsetof(NOTIFYICONDATA, hWnd) == offsetof(::NOTIFYICONDATAW, hWnd));
static_assert(offsetof(NOTIFYICONDATA, uID) == offsetof(::NOTIFYICONDATAW, uID));
static_assert(offsetof(NOTIFYICONDATA, uFlags) == offsetof(::NOTIFYICONDATAW, uFlags));
static_assert(offsetof(NOTIFYICONDATA, uCallbackMessage) == offsetof(::NOTIFYICONDATAW, uCallbackMessage));
static_assert(offsetof(NOTIFYICONDATA, hIcon) == offsetof(::NOTIFYICONDATAW, hIcon));
static_assert(offsetof(NOTIFYICONDATA, szTip) == offsetof(::NOTIFYICONDATAW, szTip));
static_assert(sizeof(NOTIFYICONDATA::szTip) == sizeof(::NOTIFYICONDATAW::szTip));

static_assert(Wm::Null == WM_NULL && Wm::Destroy == WM_DESTROY && Wm::Close == WM_CLOSE && Wm::Quit == WM_QUIT);
static_assert(Wm::ContextMenu == WM_CONTEXTMENU && Wm::DisplayChange == WM_DISPLAYCHANGE && Wm::Command == WM_COMMAND);
static_assert(Wm::MouseMove == WM_MOUSEMOVE && Wm::LButtonUp == WM_LBUTTONUP && Wm::LButtonDblClk == WM_LBUTTONDBLCLK);
static_assert(Wm::RButtonUp == WM_RBUTTONUP && Wm::Hotkey == WM_HOTKEY && Wm::User == WM_USER && Wm::App == WM_APP);
static_assert(Nim::Add == NIM_ADD && Nim::Modify == NIM_MODIFY && Nim::Delete == NIM_DELETE);
static_assert(Nif::Message == NIF_MESSAGE && Nif::Icon == NIF_ICON && Nif::Tip == NIF_TIP);
static_assert(Mf::String == MF_STRING && Mf::Grayed == MF_GRAYED && Mf::Disabled == MF_DISABLED &&
              Mf::Separator == MF_SEPARATOR);
static_assert(Tpm::RightButton == TPM_RIGHTBUTTON && Tpm::ReturnCmd == TPM_RETURNCMD);
static_assert(Mod::Alt == MOD_ALT && Mod::Control == MOD_CONTROL && Mod::NoRepeat == MOD_NOREPEAT);
static_assert(Pm::Remove == PM_REMOVE);
static_assert(Lr::LoadFromFile == LR_LOADFROMFILE && Lr::DefaultSize == LR_DEFAULTSIZE && ImageIcon == IMAGE_ICON);
// IDI_APPLICATION is the pointer MAKEINTRESOURCEW makes of the id, which no constant
// expression can read back; here it gives the id itself.
#pragma push_macro("MAKEINTRESOURCEW")
#undef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(id) (id)
static_assert(IdiApplication == IDI_APPLICATION);
#pragma pop_macro("MAKEINTRESOURCEW")

// The message functions convert field by field, but the record still promises Windows' layout:
// time at 32, pt at 36 and a 4-byte gap at 44 make 48.
static_assert(sizeof(MSG) == sizeof(::MSG));
static_assert(offsetof(MSG, message) == offsetof(::MSG, message) && offsetof(MSG, wParam) == offsetof(::MSG, wParam));
static_assert(offsetof(MSG, lParam) == offsetof(::MSG, lParam) && offsetof(MSG, time) == offsetof(::MSG, time));
static_assert(offsetof(MSG, pt) == offsetof(::MSG, pt));

namespace {

// One tray per process. Never destroyed: Windows may call the procedure until the end.
WndProc& RegisteredWndProc() {
    // Made on the first call and empty until RegisterClassEx assigns through the returned
    // reference.
    static WndProc* const procedure = new WndProc;
    return *procedure;
}

::LRESULT CALLBACK Trampoline(::HWND hwnd, ::UINT message, ::WPARAM wParam, ::LPARAM lParam) {
    const WndProc& procedure = RegisteredWndProc();
    // Calling an empty std::function would throw, so until a procedure is set messages get
    // Windows' default handling.
    if (!procedure) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return procedure(reinterpret_cast<TrayHwnd>(hwnd), message, wParam, lParam);
}

::HWND ToHwnd(TrayHwnd hwnd) { return reinterpret_cast<::HWND>(hwnd); }
// The cast keeps the bits, so 0 on the tray's side is a null handle here.
HMENU ToHmenu(TrayHmenu menu) { return reinterpret_cast<HMENU>(menu); }
HINSTANCE ToHinstance(TrayHinstance instance) { return reinterpret_cast<HINSTANCE>(instance); }

::MSG ToWindows(const MSG& message) {
    ::MSG native{};
    // The gap fields have no counterpart and are left out.
    native.hwnd = ToHwnd(message.hwnd);
    native.message = message.message;
    native.wParam = message.wParam;
    native.lParam = message.lParam;
    native.time = message.time;
    native.pt = ::POINT{message.pt.x, message.pt.y};
    return native;
}

// Resets the whole record first, so its gap fields are zero as well.
void FromWindows(const ::MSG& native, MSG* message) {
    *message = MSG{};
    message->hwnd = reinterpret_cast<TrayHwnd>(native.hwnd);
    message->message = native.message;
    message->wParam = native.wParam;
    message->lParam = native.lParam;
    message->time = native.time;
    message->pt = POINT{native.pt.x, native.pt.y};
}

}  // namespace

TrayHinstance NativeTray::GetModuleHandle(const char* moduleName) {
    // Null asks for the module of the running executable.
    if (moduleName == nullptr) return reinterpret_cast<TrayHinstance>(::GetModuleHandleW(nullptr));
    // The converted text is a temporary that lives until the end of the full expression, so its
    // pointer holds during the call.
    return reinterpret_cast<TrayHinstance>(::GetModuleHandleW(WideText::FromUtf8(moduleName).c_str()));
}

std::uint16_t NativeTray::RegisterClassEx(const WNDCLASSEX& windowClass) {
    ::WNDCLASSEXW native{};
    native.cbSize = windowClass.cbSize;
    native.style = windowClass.style;
    native.lpfnWndProc = windowClass.lpfnWndProc != nullptr ? &Trampoline : nullptr;
    native.cbClsExtra = windowClass.cbClsExtra;
    native.cbWndExtra = windowClass.cbWndExtra;
    native.hInstance = ToHinstance(windowClass.hInstance);
    native.hIcon = reinterpret_cast<::HICON>(windowClass.hIcon);
    native.hCursor = reinterpret_cast<::HCURSOR>(windowClass.hCursor);
    native.hbrBackground = reinterpret_cast<::HBRUSH>(windowClass.hbrBackground);
    native.lpszMenuName = reinterpret_cast<const wchar_t*>(windowClass.lpszMenuName);
    native.lpszClassName = reinterpret_cast<const wchar_t*>(windowClass.lpszClassName);
    native.hIconSm = reinterpret_cast<::HICON>(windowClass.hIconSm);
    const ::ATOM atom = ::RegisterClassExW(&native);
    // A refused registration, such as a second one of the class, leaves the class as it was.
    if (atom != 0 && windowClass.lpfnWndProc != nullptr) RegisteredWndProc() = *windowClass.lpfnWndProc;
    return atom;
}

TrayHwnd NativeTray::CreateWindowEx(std::uint32_t exStyle, std::string_view className, std::string_view windowName,
                                    std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height, TrayHwnd parent, TrayHmenu menu, TrayHinstance instance,
                                    std::uintptr_t param) {
    // Windows sends creation messages before this call returns, so the tray's procedure runs
    // before the caller knows the handle.
    return reinterpret_cast<TrayHwnd>(::CreateWindowExW(
        exStyle, WideText::FromUtf8(className).c_str(), WideText::FromUtf8(windowName).c_str(), style, x, y, width,
        height, ToHwnd(parent), ToHmenu(menu), ToHinstance(instance), reinterpret_cast<void*>(param)));
}

TrayLresult NativeTray::DefWindowProc(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    return ::DefWindowProcW(ToHwnd(hwnd), message, wParam, lParam);
}

// Works only on the thread that created the window, and the procedure gets WM_DESTROY before this
// returns.
std::int32_t NativeTray::DestroyWindow(TrayHwnd hwnd) { return ::DestroyWindow(ToHwnd(hwnd)); }

std::int32_t NativeTray::GetMessage(MSG* message, TrayHwnd hwnd, std::uint32_t filterMin, std::uint32_t filterMax) {
    ::MSG native{};
    // The result is 0 for WM_QUIT and -1 for an error, so a loop has to test for more than 0, not
    // just for nonzero.
    const BOOL result = ::GetMessageW(&native, ToHwnd(hwnd), filterMin, filterMax);
    // Copied back for a result of 0 too, as WM_QUIT carries the exit code in wParam.
    FromWindows(native, message);
    return result;
}

std::int32_t NativeTray::PeekMessage(MSG* message, TrayHwnd hwnd, std::uint32_t filterMin, std::uint32_t filterMax,
                                     std::uint32_t removeFlags) {
    ::MSG native{};
    const BOOL result = ::PeekMessageW(&native, ToHwnd(hwnd), filterMin, filterMax, removeFlags);
    FromWindows(native, message);
    return result;
}

std::int32_t NativeTray::TranslateMessage(const MSG* message) {
    const ::MSG native = ToWindows(*message);
    return ::TranslateMessage(&native);
}

TrayLresult NativeTray::DispatchMessage(const MSG* message) {
    const ::MSG native = ToWindows(*message);
    // Runs the window's procedure on this thread and returns its result.
    return ::DispatchMessageW(&native);
}

// Only queues the quit request; the calling thread's message loop sees it later as a GetMessage
// result of 0.
void NativeTray::PostQuitMessage(std::int32_t exitCode) { ::PostQuitMessage(exitCode); }

std::int32_t NativeTray::PostMessage(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    // Queues the message and returns without waiting for the procedure, so other threads can use
    // it to reach the window's thread.
    return ::PostMessageW(ToHwnd(hwnd), message, wParam, lParam);
}

TrayHicon NativeTray::LoadIcon(TrayHinstance instance, std::uintptr_t resourceId) {
    // The id travels inside the pointer argument and keeps only its low 16 bits, so it must be
    // below 65,536: 65,537 would become 1.
    return reinterpret_cast<TrayHicon>(
        ::LoadIconW(ToHinstance(instance), MAKEINTRESOURCEW(static_cast<WORD>(resourceId))));
}

std::uintptr_t NativeTray::LoadImage(TrayHinstance instance, std::string_view name, std::uint32_t type,
                                     std::int32_t width, std::int32_t height, std::uint32_t flags) {
    // The type argument decides which kind of handle this is, hence the plain integer.
    return reinterpret_cast<std::uintptr_t>(
        ::LoadImageW(ToHinstance(instance), WideText::FromUtf8(name).c_str(), type, width, height, flags));
}

std::int32_t NativeTray::DestroyIcon(TrayHicon icon) { return ::DestroyIcon(reinterpret_cast<::HICON>(icon)); }

std::int32_t NativeTray::GetCursorPos(POINT* point) {
    ::POINT native{};
    const BOOL result = ::GetCursorPos(&native);
    // On failure the caller's point stays as it was.
    if (result) *point = POINT{native.x, native.y};
    return result;
}

// A notification icon's menu needs its window in the foreground before TrackPopupMenu, or a click
// elsewhere does not close it.
std::int32_t NativeTray::SetForegroundWindow(TrayHwnd hwnd) { return ::SetForegroundWindow(ToHwnd(hwnd)); }

// The caller owns the menu and ends it with DestroyMenu, unless it is attached to a window.
TrayHmenu NativeTray::CreatePopupMenu() { return reinterpret_cast<TrayHmenu>(::CreatePopupMenu()); }

std::int32_t NativeTray::AppendMenu(TrayHmenu menu, std::uint32_t flags, std::uintptr_t itemId, const char* text) {
    // Null is passed on as null, as for a separator, and never reaches the conversion.
    if (text == nullptr) return ::AppendMenuW(ToHmenu(menu), flags, itemId, nullptr);
    return ::AppendMenuW(ToHmenu(menu), flags, itemId, WideText::FromUtf8(text).c_str());
}

std::uint32_t NativeTray::TrackPopupMenu(TrayHmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                         std::int32_t reserved, TrayHwnd hwnd, const RECT* rect) {
    ::RECT native{};
    if (rect != nullptr) native = ::RECT{rect->left, rect->top, rect->right, rect->bottom};
    // With TPM_RETURNCMD this is the chosen item's id, or 0 when nothing was chosen; otherwise it
    // tells only success or failure.
    return static_cast<std::uint32_t>(
        ::TrackPopupMenu(ToHmenu(menu), flags, x, y, reserved, ToHwnd(hwnd), rect != nullptr ? &native : nullptr));
}

std::int32_t NativeTray::DestroyMenu(TrayHmenu menu) { return ::DestroyMenu(ToHmenu(menu)); }

std::int32_t NativeTray::Shell_NotifyIcon(std::uint32_t message, NOTIFYICONDATA* data) {
    // The record is the leading part of NOTIFYICONDATAW; its cbSize tells the shell so.
    ::NOTIFYICONDATAW native{};
    // Copies 296 bytes and leaves the rest of the larger native record zero.
    std::memcpy(&native, data, sizeof *data);
    return ::Shell_NotifyIconW(message, &native);
}

std::int32_t NativeTray::RegisterHotKey(TrayHwnd hwnd, std::int32_t id, std::uint32_t modifiers,
                                        std::uint32_t virtualKey) {
    // WM_HOTKEY then arrives at the window with this id in wParam. Registration fails for a window
    // of another thread.
    return ::RegisterHotKey(ToHwnd(hwnd), id, modifiers, virtualKey);
}

std::int32_t NativeTray::UnregisterHotKey(TrayHwnd hwnd, std::int32_t id) {
    // Needs the same window and id as the registration.
    return ::UnregisterHotKey(ToHwnd(hwnd), id);
}

}  // namespace quorvane
