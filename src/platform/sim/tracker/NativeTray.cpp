/*
 * Stands in for the tray's Windows calls by passing them on to the one SimShell instance and
 * returning its answers. It keeps no state of its own, so what one call leaves for the next lives
 * in SimShell. Calls with many arguments are packed into a Sim structure first, with texts copied
 * into strings. GetModuleHandle and TranslateMessage are the exceptions: they record the call and
 * answer here.
 */
#include "tracker/NativeTray.h"

#include <string>

#include "platform/sim/tracker/SimShell.h"

namespace quorvane {

namespace {

SimShell& Shell() { return SimShell::Instance(); }

}  // namespace

TrayHinstance NativeTray::GetModuleHandle(const char* moduleName) {
    Shell().Record("GetModuleHandle");
    // A null name asks for the program's own module, as on Windows. Any other name gets 0, the
    // answer for a module that is not loaded.
    return moduleName == nullptr ? SimShell::ModuleHandle : 0;
}

std::uint16_t NativeTray::RegisterClassEx(const WNDCLASSEX& windowClass) { return Shell().RegisterClass(windowClass); }

TrayHwnd NativeTray::CreateWindowEx(std::uint32_t exStyle, std::string_view className, std::string_view windowName,
                                    std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height, TrayHwnd parent, TrayHmenu menu, TrayHinstance instance,
                                    std::uintptr_t param) {
    // Filled by field name because the position and size arguments share one type, and the
    // compiler would not notice two of them exchanged.
    SimTrayWindow window;
    window.ExStyle = exStyle;
    // The views are valid only as long as the caller's text, so the window gets its own copies.
    window.ClassName = std::string(className);
    window.WindowName = std::string(windowName);
    window.Style = style;
    window.X = x;
    window.Y = y;
    window.Width = width;
    window.Height = height;
    window.Parent = parent;
    window.Menu = menu;
    window.Instance = instance;
    window.Param = param;
    return Shell().CreateWindow(std::move(window));
}

TrayLresult NativeTray::DefWindowProc(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    // The braces fill SimMessage by position, so this order must follow its declaration;
    // PostMessage depends on it too.
    return Shell().DefaultProcedure(SimMessage{hwnd, message, wParam, lParam});
}

std::int32_t NativeTray::DestroyWindow(TrayHwnd hwnd) { return Shell().DestroyWindow(hwnd); }

std::int32_t NativeTray::GetMessage(MSG* message, TrayHwnd hwnd, std::uint32_t filterMin, std::uint32_t filterMax) {
    // Window and message range travel together as one filter, built the same way for PeekMessage,
    // which adds only its remove flags.
    return Shell().GetMessage(message, SimMessageFilter{hwnd, filterMin, filterMax});
}

std::int32_t NativeTray::PeekMessage(MSG* message, TrayHwnd hwnd, std::uint32_t filterMin, std::uint32_t filterMax,
                                     std::uint32_t removeFlags) {
    return Shell().PeekMessage(message, SimMessageFilter{hwnd, filterMin, filterMax}, removeFlags);
}

std::int32_t NativeTray::TranslateMessage(const MSG*) {
    Shell().Record("TranslateMessage");
    // On Windows, 0 means that no character message was posted. The message itself is not read, so
    // its parameter has no name.
    return 0;
}

// The pointer is followed without a test, so it must not be null.
TrayLresult NativeTray::DispatchMessage(const MSG* message) { return Shell().DispatchMessage(*message); }

void NativeTray::PostQuitMessage(std::int32_t exitCode) { Shell().PostQuitMessage(exitCode); }

std::int32_t NativeTray::PostMessage(TrayHwnd hwnd, std::uint32_t message, TrayWparam wParam, TrayLparam lParam) {
    return Shell().PostMessage(SimMessage{hwnd, message, wParam, lParam});
}

TrayHicon NativeTray::LoadIcon(TrayHinstance instance, std::uintptr_t resourceId) {
    return Shell().LoadIcon(instance, resourceId);
}

std::uintptr_t NativeTray::LoadImage(TrayHinstance instance, std::string_view name, std::uint32_t type,
                                     std::int32_t width, std::int32_t height, std::uint32_t flags) {
    // Also filled by position: width and height have the same type, so their order here matters.
    return Shell().LoadImage(SimLoadImageCall{instance, std::string(name), type, width, height, flags});
}

std::int32_t NativeTray::DestroyIcon(TrayHicon icon) { return Shell().DestroyIcon(icon); }

std::int32_t NativeTray::GetCursorPos(POINT* point) { return Shell().GetCursorPos(point); }

std::int32_t NativeTray::SetForegroundWindow(TrayHwnd hwnd) { return Shell().SetForegroundWindow(hwnd); }

TrayHmenu NativeTray::CreatePopupMenu() { return Shell().CreatePopupMenu(); }

std::int32_t NativeTray::AppendMenu(TrayHmenu menu, std::uint32_t flags, std::uintptr_t itemId, const char* text) {
    SimMenuItem item;
    item.Flags = flags;
    item.Id = itemId;
    // A std::string cannot be made from a null pointer, so an item without text, such as a
    // separator, keeps the Text it was made with. An empty text is still assigned.
    if (text != nullptr) item.Text = std::string(text);
    return Shell().AppendMenu(menu, std::move(item));
}

std::uint32_t NativeTray::TrackPopupMenu(TrayHmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                         std::int32_t reserved, TrayHwnd hwnd, const RECT* rect) {
    return Shell().TrackPopupMenu(menu, flags, x, y, reserved, hwnd, rect);
}

std::int32_t NativeTray::DestroyMenu(TrayHmenu menu) { return Shell().DestroyMenu(menu); }

std::int32_t NativeTray::Shell_NotifyIcon(std::uint32_t message, NOTIFYICONDATA* data) {
    // The data is handed on by reference, so the caller must pass a real structure, not null.
    return Shell().NotifyIcon(message, *data);
}

std::int32_t NativeTray::RegisterHotKey(TrayHwnd hwnd, std::int32_t id, std::uint32_t modifiers,
                                        std::uint32_t virtualKey) {
    return Shell().RegisterHotKey(hwnd, id, modifiers, virtualKey);
}

// The window and the id together name the hot key, so both must be those given to RegisterHotKey;
// the key and its modifiers are not needed again.
std::int32_t NativeTray::UnregisterHotKey(TrayHwnd hwnd, std::int32_t id) { return Shell().UnregisterHotKey(hwnd, id); }

}  // namespace quorvane
