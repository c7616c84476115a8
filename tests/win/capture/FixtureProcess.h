#pragma once

// Windows types are written ::HWND here: the core's own HWND is an integer.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace quorvane {

// FixtureWindows.exe started from beside this test program; closed (or, failing that,
// terminated) when this object goes.
class FixtureProcess {
public:
    explicit FixtureProcess(const std::wstring& arguments) {
        std::wstring commandLine = L"\"" + Path() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        started_ = CreateProcessW(Path().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process_) != FALSE;
        if (started_) CloseHandle(process_.hThread);
    }

    ~FixtureProcess() {
        if (!started_) return;
        if (const ::HWND main = FindMainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 9);
        CloseHandle(process_.hProcess);
    }

    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;

    bool Started() const { return started_; }
    ::DWORD ProcessId() const { return process_.dwProcessId; }

    // The fixture's full path, as Windows reports the image of a process started from it.
    static std::wstring Path() {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring folder(self);
        folder.erase(folder.find_last_of(L"\\/") + 1);
        return folder + L"FixtureWindows.exe";
    }

    // The fixture's window of this class, or null.
    ::HWND Find(const wchar_t* className) const {
        ::HWND hwnd = nullptr;
        while ((hwnd = FindWindowExW(nullptr, hwnd, className, nullptr)) != nullptr) {
            ::DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == process_.dwProcessId) return hwnd;
        }
        return nullptr;
    }

    // Polls until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    void SetMainClass(std::wstring className) { mainClass_ = std::move(className); }

private:
    ::HWND FindMainWindow() const { return Find(mainClass_.c_str()); }

    PROCESS_INFORMATION process_{};
    bool started_ = false;
    std::wstring mainClass_ = L"QvFixturePlain";
};

}  // namespace quorvane
