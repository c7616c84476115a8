#pragma once

#include "support/win/ChildProcess.h"
#include "support/win/TestWindows.h"
#include "support/win/TrayWindows.h"

namespace quorvane::wintest {

// The tracker started in tray mode in this test's prefix; ended the hard way when a test
// leaves it running.
class TrayProcess {
public:
    explicit TrayProcess(const std::filesystem::path& exe = TrackerExe()) : process_(ChildProcess::Start(exe)) {}

    bool Started() const { return process_.Started(); }

    // Its hidden tray window, once the tray runs its loop with its hotkeys registered; null
    // when none came within 20 s.
    ::HWND Window() {
        if (window_ == nullptr && Started()) {
            WaitFor([&] { return (window_ = FindProcessWindow(process_.ProcessId(), L"QuorvaneTrayWnd")) != nullptr; },
                    std::chrono::seconds(20));
        }
        return window_;
    }

    void Post(::UINT message, ::WPARAM wParam, ::LPARAM lParam) { ::PostMessageW(Window(), message, wParam, lParam); }

    std::optional<::DWORD> WaitForExit(std::chrono::milliseconds timeout) const {
        return process_.WaitForExit(timeout);
    }

    // WM_CLOSE to its window; the exit code, or none while it still runs after 20 s.
    std::optional<::DWORD> Close() {
        Post(WM_CLOSE, 0, 0);
        return WaitForExit(std::chrono::seconds(20));
    }

private:
    ChildProcess process_;
    ::HWND window_ = nullptr;
};

}  // namespace quorvane::wintest
