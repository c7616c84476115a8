// TrayMenuProbe.exe: waits for the tray's window, prints "ready" and waits for a line on
// standard input; then right-clicks the tray icon (the icon's callback message) and
// prints "menu <ms>", the Unix time in milliseconds at which the popup menu was seen,
// and closes the menu. Exit code 1 when the tray window or the menu did not show in time.
#include <chrono>
#include <iostream>
#include <string>

#include "support/win/TrayWindows.h"

int wmain() {
    using namespace quorvane::wintest;
    using namespace std::chrono;

    ::HWND tray = nullptr;
    if (!WaitFor([&] { return (tray = FindTrayWindow()) != nullptr; }, seconds(60))) {
        std::cerr << "no tray window\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);

    ::PostMessageW(tray, TrayIconMessage, 1, WM_RBUTTONUP);
    ::HWND menu = nullptr;
    if (!WaitFor([&] { return (menu = FindVisibleMenu()) != nullptr; }, seconds(300))) {
        std::cerr << "no menu\n";
        return 1;
    }
    const auto seen = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::cout << "menu " << seen << std::endl;
    PressMenuKey(menu, VK_ESCAPE);
    return 0;
}
