#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/interop/NativeMethods.h"
#include "core/models/AppSettings.h"
#include "core/services/LiveWindow.h"

namespace quorvane {

// Lists the visible, titled, unowned application windows of other processes in z order.
// Writes no log lines; a window that cannot be read is left out.
class WindowEnumerator {
public:
    explicit WindowEnumerator(std::int32_t ownProcessId) : OwnProcessId(ownProcessId) {}

    const std::int32_t OwnProcessId;

    // With settings the ignore lists apply; without (nullptr) they do not.
    LiveWindowList Enumerate(const AppSettings* settings) const;

    static bool ShouldInclude(HWND window, HWND shellWindow);
    static bool IsIgnored(const AppSettings& settings, const std::string& exeName, const std::string& className);
    static std::string GetClassName(HWND window);
    static std::string GetTitle(HWND window);
    static std::string TryGetExePath(std::uint32_t processId);
    static std::pair<WindowStateKind, RectModel> GetPlacement(HWND window);
};

}  // namespace quorvane
