#pragma once

#include "support/win/WinTest.h"

namespace quorvane::wintest {

// The first top-level window of the class that belongs to the process (to any process when
// the id is 0) and that the filter accepts.
inline ::HWND FindWindowWhere(::DWORD processId, const std::wstring& className,
                              const std::function<bool(::HWND)>& accepted) {
    ::HWND hwnd = nullptr;
    while ((hwnd = ::FindWindowExW(nullptr, hwnd, className.c_str(), nullptr)) != nullptr) {
        ::DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        if ((processId == 0 || owner == processId) && accepted(hwnd)) return hwnd;
    }
    return nullptr;
}

// Hidden windows too, such as the tray's.
inline ::HWND FindProcessWindow(::DWORD processId, const std::wstring& className) {
    return FindWindowWhere(processId, className, [](::HWND) { return true; });
}

inline ::HWND FindVisibleWindow(::DWORD processId, const std::wstring& className) {
    return FindWindowWhere(processId, className, [](::HWND hwnd) { return ::IsWindowVisible(hwnd) != FALSE; });
}

inline ::HWND WaitForVisibleWindow(::DWORD processId, const std::wstring& className,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    ::HWND found = nullptr;
    WaitFor([&] { return (found = FindVisibleWindow(processId, className)) != nullptr; }, timeout);
    return found;
}

// Zero but for its length when the window is gone.
inline ::WINDOWPLACEMENT PlacementOf(::HWND hwnd) {
    ::WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(hwnd, &placement);
    return placement;
}

inline ::RECT NormalRect(::HWND hwnd) { return PlacementOf(hwnd).rcNormalPosition; }

inline ::RECT WindowRect(::HWND hwnd) {
    ::RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    return rect;
}

// "left,top,right,bottom", so that a failure shows the edges.
inline std::string RectText(const ::RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// Ends the process of a window: WM_CLOSE to the window first, the hard way after 5 s.
inline void CloseWindowProcess(::HWND hwnd) {
    ::DWORD processId = 0;
    ::GetWindowThreadProcessId(hwnd, &processId);
    const UniqueKernelHandle process{::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId)};
    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    if (process && ::WaitForSingleObject(process.get(), 5000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.get(), 99);
        ::WaitForSingleObject(process.get(), 5000);
    }
}

}  // namespace quorvane::wintest
