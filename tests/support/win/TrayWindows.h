#pragma once

#include "support/win/WinTest.h"

namespace quorvane::wintest {

// The tray's callback message, TrayManager::WM_APP_TRAYICON (its header must come before
// windows.h, so it is not included here).
constexpr ::UINT TrayIconMessage = 0x8001;

constexpr wchar_t TrayClassName[] = L"QuorvaneTrayWnd";

inline ::HWND FindTrayWindow() { return ::FindWindowW(TrayClassName, nullptr); }

inline ::HWND FindVisibleMenu() {
    const ::HWND menu = ::FindWindowW(L"#32768", nullptr);
    return menu != nullptr && ::IsWindowVisible(menu) ? menu : nullptr;
}

// Wine shows the notification icons in a window of its own, hidden again without icons.
inline bool TrayIconShown() {
    const ::HWND icons = ::FindWindowW(L"__winex11_standalone_tray", nullptr);
    return icons != nullptr && ::IsWindowVisible(icons);
}

// Presses a key in the open popup menu as a user would: posted, since the menu's own loop
// reads its keys from the queue, and about 80 ms apart.
inline void PressMenuKey(::HWND menu, ::WPARAM key) {
    ::PostMessageW(menu, WM_KEYDOWN, key, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    ::PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
}

// Opens the tray's menu with a right click on the icon, presses the key (the first Down
// selects the first item; separators are skipped), then Return, and waits until the menu
// is gone.
inline bool ChooseFromTrayMenu(::HWND tray, ::WPARAM key, int presses) {
    if (tray == nullptr) return false;
    ::PostMessageW(tray, TrayIconMessage, 1, WM_RBUTTONUP);
    ::HWND menu = nullptr;
    if (!WaitFor([&] { return (menu = FindVisibleMenu()) != nullptr; })) return false;
    for (int i = 0; i < presses; ++i) PressMenuKey(menu, key);
    PressMenuKey(menu, VK_RETURN);
    return WaitFor([] { return FindVisibleMenu() == nullptr; });
}

}  // namespace quorvane::wintest
