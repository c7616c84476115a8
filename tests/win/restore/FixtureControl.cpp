/*
 * Wraps a few Windows calls behind plain integers and UTF-8 strings, so callers need no Windows
 * types. Windows travel as integers and are cast back to HWND here, and text is converted to
 * UTF-16 on the way in and to UTF-8 on the way out.
 */
#include "win/restore/FixtureControl.h"

#include <windows.h>

#include <iterator>

#include "core/text/Text.h"
#include "platform/win32/UniqueHandle.h"

namespace quorvane::wintest {
namespace {

std::wstring Wide(const std::string& utf8) {
    const std::u16string units = Text::ToUtf16(utf8);
    return {units.begin(), units.end()};
}

}  // namespace

std::uint32_t StartProgram(const std::string& path, const std::string& arguments, std::uint32_t& error) {
    // The quotes keep a path with spaces in one piece. The string is a local, writable copy
    // because CreateProcessW may modify its command line.
    std::wstring commandLine = L"\"" + Wide(path) + L"\" " + Wide(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        error = ::GetLastError();
        return 0;
    }
    // Closes both handles on return; the process runs on and only its id is handed out.
    const UniqueKernelHandle process(info.hProcess);
    const UniqueKernelHandle thread(info.hThread);
    return info.dwProcessId;
}

NativePlacement PlacementOf(std::uintptr_t window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    NativePlacement result;
    // A failed query gives the default placement, all zeros.
    if (!::GetWindowPlacement(reinterpret_cast<HWND>(window), &placement)) return result;
    const RECT& r = placement.rcNormalPosition;
    return {placement.showCmd, r.left, r.top, r.right, r.bottom};
}

NativePlacement RestoreAndReadRect(std::uintptr_t window) {
    const HWND hwnd = reinterpret_cast<HWND>(window);
    ::ShowWindow(hwnd, SW_RESTORE);
    ::Sleep(300);
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    // Only the show state is taken from here; the rectangle is the actual one in screen
    // coordinates.
    NativePlacement result = PlacementOf(window);
    return {result.ShowCmd, r.left, r.top, r.right, r.bottom};
}

void PostClose(std::uintptr_t window) { ::PostMessageW(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0); }

std::uint32_t CurrentProcessId() { return ::GetCurrentProcessId(); }

std::string CurrentFolder() {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(std::size(buffer)), buffer);
    return Text::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
}

}  // namespace quorvane::wintest
