/*
 * Builds the simulated windows and monitors that the capture tests work on. The helpers write into
 * the one SimDesktop instance, which the services and native calls under test read back, so a test
 * sets up its desktop first and then calls the code it checks. State is shared through that
 * instance, and the two private members tie its reset and the virtual clock to the lifetime of
 * this object.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "core/models/RectModel.h"
#include "platform/sim/core/SimClock.h"
#include "platform/sim/core/SimDesktop.h"

namespace quorvane {

// Failures show rectangles by their edges.
inline void PrintTo(const RectModel& rect, std::ostream* out) {
    *out << "(" << rect.Left << ", " << rect.Top << ", " << rect.Right << ", " << rect.Bottom << ")";
}

// A simulated desktop for capture tests: reset around each test, on a still clock.
class CaptureDesktop {
public:
    static constexpr std::int32_t OwnProcessId = 7;

    SimDesktop& Desktop() const { return SimDesktop::Instance(); }

    // A visible, titled, unowned application window of a new process with the given image.
    HWND AddAppWindow(const std::string& title, const std::string& className, std::optional<std::string> exePath,
                      RECT normal = RECT{100, 100, 500, 400}) {
        SimWindow window;
        window.Title = title;
        window.ClassName = className;
        window.ProcessId = Desktop().AddProcess(std::move(exePath));
        window.NormalPosition = normal;
        window.WindowRect = normal;
        return Desktop().AddWindow(window);
    }

    HWND AddWindow(SimWindow window) {
        // A process id of 0 stands for "no particular process" and gets a fresh one; an id set by
        // the caller is kept.
        if (window.ProcessId == 0) window.ProcessId = Desktop().AddProcess("C:\\Apps\\App.exe");
        return Desktop().AddWindow(window);
    }

    HMONITOR AddMonitor(const std::string& deviceName, RECT bounds, bool primary = false,
                        std::optional<std::uint32_t> dpi = 96) {
        SimMonitor monitor;
        monitor.DeviceName = deviceName;
        monitor.Bounds = bounds;
        monitor.Work = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom - 40};
        monitor.Primary = primary;
        // Identities differ by the last character of the device name: a name ending in DISPLAY2
        // gives \\?\DISPLAY#2#{e6f07b5f}. The name must therefore not be empty.
        monitor.DeviceInterfaceName = "\\\\?\\DISPLAY#" + deviceName.substr(deviceName.size() - 1) + "#{e6f07b5f}";
        monitor.Dpi = dpi;
        return Desktop().AddMonitor(monitor);
    }

private:
    SimDesktopScope scope_;
    SimClock::VirtualTime time_;
};

}  // namespace quorvane
