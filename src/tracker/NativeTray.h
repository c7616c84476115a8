#pragma once

#include <cstdint>
#include <functional>

#include "core/interop/NativeMethods.h"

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

// Filled in by NativeTray (owned by the tray shell's implementer).
class NativeTray {
public:
    static std::int32_t DestroyWindow(TrayHwnd hwnd);
};

}  // namespace quorvane
