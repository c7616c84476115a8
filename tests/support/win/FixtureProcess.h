#pragma once

#include "support/win/ChildProcess.h"
#include "support/win/TestWindows.h"

namespace quorvane::wintest {

// FixtureWindows.exe started with the arguments. When the object goes, its main window
// (of the class given) is sent WM_CLOSE, and the program ended the hard way if it stays.
class FixtureProcess {
public:
    FixtureProcess(const std::vector<std::string>& args, std::wstring mainClass)
        : process_(ChildProcess::Start(Path(), args)), mainClass_(std::move(mainClass)) {}
    ~FixtureProcess() { Close(); }
    FixtureProcess(FixtureProcess&&) noexcept = default;
    FixtureProcess& operator=(FixtureProcess&&) = delete;

    // The path it is started from, which Windows then reports as the image of its process.
    static std::filesystem::path Path() { return FixtureExe(); }

    bool Started() const { return process_.Started(); }
    ::DWORD ProcessId() const { return process_.ProcessId(); }

    // Its window of the class, visible or not; null when there is none (yet).
    ::HWND Find(const std::wstring& className) const {
        return Started() ? FindProcessWindow(ProcessId(), className) : nullptr;
    }

    // The main window once it shows; null when it did not within 10 s.
    ::HWND MainWindow() {
        if (main_ == nullptr && Started()) main_ = WaitForVisibleWindow(ProcessId(), mainClass_);
        return main_;
    }

    // The exit code, or none while it still runs after the timeout.
    std::optional<::DWORD> WaitForExit(std::chrono::milliseconds timeout) const {
        return process_.WaitForExit(timeout);
    }

    // Ends the program and waits until it is gone.
    void Close() {
        if (!process_.Running()) return;
        const ::HWND main = main_ != nullptr ? main_ : Find(mainClass_);
        if (main != nullptr) ::PostMessageW(main, WM_CLOSE, 0, 0);
        if (!process_.WaitForExit(std::chrono::seconds(5))) process_.End();
        main_ = nullptr;
    }

private:
    ChildProcess process_;
    std::wstring mainClass_;
    ::HWND main_ = nullptr;
};

}  // namespace quorvane::wintest
