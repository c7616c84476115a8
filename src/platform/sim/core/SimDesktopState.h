#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/core/SimDesktop.h"

namespace quorvane {

// What the simulated desktop holds; read and changed only under SimDesktop::Mutex.
struct SimDesktop::State {
    // Windows of a started program, waiting for their moment on the monotonic clock.
    struct PendingStart {
        std::int64_t DueAtMilliseconds = 0;
        std::vector<SimWindow> Windows;
    };

    std::vector<SimWindow> Windows;  // z order, topmost first
    std::vector<SimProcess> Processes;
    std::vector<SimMonitor> Monitors;
    std::vector<SimProgram> Programs;
    std::vector<PendingStart> PendingStarts;
    std::vector<SimCall> Calls;
    std::vector<HWND> FailingSetWindowPos;
    std::vector<std::pair<HANDLE, std::uint32_t>> ProcessHandles;  // open handle, its process
    HWND ShellWindow = 0;
    CallHook Hook;

    HWND NextHwnd = 0;
    std::uint32_t NextProcessId = 0;
    HMONITOR NextMonitor = 0;
    HANDLE NextProcessHandle = 0;

    HWND NewHandle();
    std::uint32_t NewProcess(std::optional<std::string> imagePath, bool openFails);
    SimWindow* Find(HWND hwnd);
    const SimProcess* FindProcess(std::uint32_t processId) const;
    const SimMonitor* FindMonitor(HMONITOR monitor) const;
    const SimProgram* FindProgram(const std::string& imagePath) const;
    bool SetWindowPosFails(HWND hwnd) const;
    void MaterializeDueStarts();
    void Notify(std::string_view operation, HWND hwnd) const;
    void Record(SimCall call);
};

}  // namespace quorvane
