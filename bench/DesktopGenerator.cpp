/*
 * Fills a simulated desktop by plain arithmetic on the loop index, so each run measures the same
 * monitors, processes and windows. Monitors come first, then 50 processes whose ids the 500
 * windows share, ten windows to a process.
 */
#include "DesktopGenerator.h"

#include <string>

namespace quorvane {

void DesktopGenerator::Fill500(SimDesktop& desktop) {
    const RECT bounds[] = {{-1920, 0, 0, 1080}, {0, 0, 2560, 1440}, {2560, 0, 4480, 1200}};
    for (int i = 0; i < 3; ++i) {
        SimMonitor monitor;
        monitor.DeviceName = "\\\\.\\DISPLAY" + std::to_string(i + 1);
        monitor.Bounds = bounds[i];
        monitor.Work = RECT{bounds[i].left, bounds[i].top, bounds[i].right, bounds[i].bottom - 40};
        // The middle monitor is primary because its bounds start at the origin (0, 0).
        monitor.Primary = i == 1;
        monitor.DeviceInterfaceName = "\\\\?\\DISPLAY#GSM5B7F#5&2b5a1c3&0&UID" + std::to_string(4352 + i) +
                                      "#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
        monitor.Dpi = i == 1 ? 144u : 96u;
        desktop.AddMonitor(monitor);
    }
    std::uint32_t processes[50];
    for (int p = 0; p < 50; ++p) {
        processes[p] = desktop.AddProcess("C:\\Program Files\\Vendor " + std::to_string(p) + "\\Application" +
                                          std::to_string(p) + ".exe");
    }
    for (int w = 0; w < 500; ++w) {
        SimWindow window;
        window.Title = "Document " + std::to_string(w) + " \u2014 Application " + std::to_string(w % 50);
        window.ClassName = "ApplicationFrame" + std::to_string(w % 50);
        window.ProcessId = processes[w % 50];
        // Left runs from -1800 to 4199: window 100 gives -1800 + 3700 = 1900.
        const std::int32_t left = -1800 + (w * 37) % 6000;
        const std::int32_t top = (w * 23) % 900;
        window.NormalPosition = RECT{left, top, left + 900, top + 600};
        window.WindowRect = window.NormalPosition;
        // The test for 7 comes first: window 35 is minimized (2), window 5 maximized (3), window 1
        // normal (1).
        window.ShowCmd = w % 7 == 0 ? 2 : (w % 5 == 0 ? 3 : 1);
        desktop.AddWindow(window);
    }
}

}  // namespace quorvane
