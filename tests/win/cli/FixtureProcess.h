/*
 * Starts FixtureWindows.exe with given arguments, waits for its main window and ends the program
 * again together with the object. The free functions can also be used on windows of other
 * programs: they find a window by class and process, read its restored rectangle, or close the
 * process behind it. Closing is polite first, with WM_CLOSE and 5 seconds of patience, and forced
 * after that.
 */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/UniqueHandle.h"
#include "win/cli/ChildProcess.h"

namespace quorvane::wintest {

// Carries the question to the EnumWindows callback and the answer back. The callback captures
// nothing, so a pointer to this travels in its LPARAM.
struct WindowLookup {
    DWORD ProcessId = 0;
    std::wstring ClassName;
    HWND Found = nullptr;
};

// The visible top-level window of the class, of the process when one is given.
inline HWND FindProcessWindow(DWORD processId, const std::wstring& className) {
    WindowLookup lookup{processId, className, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM context) -> BOOL {
            auto& wanted = *reinterpret_cast<WindowLookup*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(hwnd, &owner);
            wchar_t name[256] = {};
            ::GetClassNameW(hwnd, name, static_cast<int>(std::size(name)));
            // Process id 0 accepts a window of any process. The class name must match exactly,
            // including case.
            if ((wanted.ProcessId == 0 || owner == wanted.ProcessId) && wanted.ClassName == name &&
                ::IsWindowVisible(hwnd)) {
                wanted.Found = hwnd;
                // Stops at the first match. EnumWindows itself then returns FALSE as well, so its
                // result cannot tell a find from a failure; Found does.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&lookup));
    return lookup.Found;
}

inline HWND WaitForWindow(DWORD processId, const std::wstring& className, DWORD timeoutMilliseconds = 10000) {
    // Only the sleeps are counted, so the real wait can be somewhat longer. The default looks 201
    // times, at 0, 50 and so on up to 10000, and a timeout of 0 still looks once.
    for (DWORD waited = 0; waited <= timeoutMilliseconds; waited += 50) {
        if (const HWND found = FindProcessWindow(processId, className)) return found;
        ::Sleep(50);
    }
    return nullptr;
}

inline RECT NormalRect(HWND hwnd) {
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the size filled in beforehand.
    placement.length = sizeof placement;
    ::GetWindowPlacement(hwnd, &placement);
    // The restored rectangle, even while the window is minimized or maximized. For windows without
    // WS_EX_TOOLWINDOW it is in workspace coordinates, which differ from screen coordinates when a
    // taskbar sits at the top or left.
    return placement.rcNormalPosition;
}

inline std::string RectText(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// Ends a process of a window: WM_CLOSE to the window first, the hard way after 5 s.
inline void CloseWindowProcess(HWND hwnd) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(hwnd, &processId);
    // Opened before the message goes out, because the process id could belong to another process
    // once this one has ended.
    const UniqueKernelHandle process{::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId)};
    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    if (process && ::WaitForSingleObject(process.get(), 5000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.get(), 99);
        ::WaitForSingleObject(process.get(), 5000);
    }
}

// FixtureWindows.exe started with the given arguments; closed when the object goes.
class FixtureProcess {
public:
    FixtureProcess(const std::vector<std::string>& args, const std::wstring& mainClass) {
        std::wstring commandLine = QuoteArgument(Path().wstring());
        for (const std::string& arg : args) commandLine += L" " + QuoteArgument(Wide(arg));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!::CreateProcessW(Path().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info)) {
            // process_ stays empty and main_ null, so Close has nothing to do.
            return;
        }
        process_.reset(info.hProcess);
        ::CloseHandle(info.hThread);
        processId_ = info.dwProcessId;
        // Null if no visible window of the class appears within 10 seconds. Close then has no
        // window to post to and terminates the program if it is still running after its wait.
        main_ = WaitForWindow(processId_, mainClass);
    }
    ~FixtureProcess() { Close(); }
    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;

    static std::filesystem::path Path() { return BinFolder() / L"FixtureWindows.exe"; }

    HWND MainWindow() const { return main_; }

    // Ends the program and waits until it is gone.
    void Close() {
        // Makes a second call do nothing, such as the destructor's after an explicit Close.
        if (!process_) return;
        if (main_ != nullptr) ::PostMessageW(main_, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(process_.get(), 5000) != WAIT_OBJECT_0) {
            ::TerminateProcess(process_.get(), 99);
            ::WaitForSingleObject(process_.get(), 5000);
        }
        process_.reset();
        main_ = nullptr;
    }

private:
    UniqueKernelHandle process_;
    DWORD processId_ = 0;
    HWND main_ = nullptr;
};

}  // namespace quorvane::wintest
